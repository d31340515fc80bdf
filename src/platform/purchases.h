#pragma once
// The in-app purchase service: consumable products sold through purchase
// buttons. A completed purchase reaches the game once, on the main thread,
// as a call of the completion action configured on the button for that
// product, or, for a product without a button, on a purchase listener.
// Failed and cancelled purchases are the service's own business.

#include <functional>
#include <string>

#include "platform/engine/behaviour.h"
#include "platform/engine/object.h"

namespace Engine {

struct Product {
    std::string id;  // the store's product identifier, exact text
};

class PurchaseService {
public:
    using Completion = std::function<void(const Product*)>;
    virtual ~PurchaseService() = default;
    // Runs the store's purchase flow for the product.
    virtual void Purchase(const std::string& productId) = 0;
    // Receivers of completed purchases; `productId` empty takes products no
    // other receiver takes. Removed by owner.
    virtual void AddReceiver(const Object& owner, const std::string& productId,
                             Completion completion) = 0;
    virtual void RemoveReceivers(const Object& owner) = 0;
};

// On a button's object: a click starts the purchase of `productId`; while
// active it receives that product's completions.
class PurchaseButton final : public ComponentOf<PurchaseButton, Behaviour> {
public:
    static const char* KindName() { return "PurchaseButton"; }
    std::string productId;
    PurchaseService::Completion onPurchaseComplete;
    void OnStart() override;
    void OnEnable() override;
    void OnDisable() override;
    void VisitFields(FieldVisitor& visitor) override;
};

// Receives completed purchases of products no active button sells.
class PurchaseListener final : public ComponentOf<PurchaseListener, Behaviour> {
public:
    static const char* KindName() { return "PurchaseListener"; }
    PurchaseService::Completion onPurchaseComplete;
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace Engine
