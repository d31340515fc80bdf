/*
 * Connects scene components to the runtime's purchases: a button click starts a purchase, and
 * results arrive through a receiver that is added on enable and removed on disable.
 */
#include "platform/engine/engine.h"
#include "platform/engine/fields.h"
#include "platform/purchases.h"

namespace Engine {

void PurchaseButton::OnStart() {
    Button* button = GetGameObject().GetComponent<Button>();
    if (button == nullptr) return;
    // The listener is not taken off the button here, so it carries this component's token and
    // checks it before touching any member through this.
    button->AddListener([this, token = Token()] {
        if (token->alive) GetRuntime().Purchases().Purchase(productId);
    });
}

// Receives while active, so a hidden shop takes no purchases of its own.
void PurchaseButton::OnEnable() {
    GetRuntime().Purchases().AddReceiver(*this, productId, [this](const Product* product) {
        if (onPurchaseComplete) onPurchaseComplete(product);
    });
}

void PurchaseButton::OnDisable() { GetRuntime().Purchases().RemoveReceivers(*this); }

void PurchaseButton::VisitFields(FieldVisitor& visitor) { visitor("productId", productId); }

void PurchaseListener::OnEnable() {
    GetRuntime().Purchases().AddReceiver(*this, {}, [this](const Product* product) {
        if (onPurchaseComplete) onPurchaseComplete(product);
    });
}

void PurchaseListener::OnDisable() { GetRuntime().Purchases().RemoveReceivers(*this); }

}  // namespace Engine
