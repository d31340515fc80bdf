#pragma once
// Events raised by outside services (ads and the like). A handler is its
// owner and one of the owner's methods: subscribing the same pair twice runs
// it twice, removing it removes one subscription, removing one that is not
// there does nothing. Handlers of a destroyed owner never run.
//
// Services raise events only from the engine's delivery queue (see
// DeliveryQueue), so handlers always run on the main thread and never inside
// the call that caused them.

#include <concepts>
#include <memory>
#include <utility>
#include <vector>

#include "platform/engine/object.h"

namespace Engine {

template <class Sender, class Payload>
class ServiceEvent {
public:
    template <class Owner>
    using Method = void (Owner::*)(Sender* sender, const Payload& payload);

    ServiceEvent() = default;
    ServiceEvent(const ServiceEvent&) = delete;
    ServiceEvent& operator=(const ServiceEvent&) = delete;

    template <std::derived_from<Object> Owner>
    void Subscribe(Owner& owner, Method<Owner> method) {
        handlers_.push_back(std::make_shared<Handler<Owner>>(owner, method));
    }

    // Removes the most recent subscription of this owner and method.
    template <std::derived_from<Object> Owner>
    void Unsubscribe(Owner& owner, Method<Owner> method) {
        for (auto it = handlers_.rbegin(); it != handlers_.rend(); ++it) {
            auto* handler = dynamic_cast<Handler<Owner>*>(it->get());
            if (handler != nullptr && handler->owner == &owner && handler->method == method) {
                (*it)->removed = true;
                handlers_.erase(std::next(it).base());
                return;
            }
        }
    }

    // Subscriptions whose owner is still alive.
    size_t SubscriptionCount() const {
        size_t count = 0;
        for (const auto& handler : handlers_) count += handler->token->alive ? 1 : 0;
        return count;
    }

    // Runs the handlers subscribed when the raise began, in subscription
    // order; one removed meanwhile is skipped, one added meanwhile waits for
    // the next raise.
    void Raise(Sender* sender, const Payload& payload) {
        std::erase_if(handlers_, [](const auto& handler) { return !handler->token->alive; });
        const auto snapshot = handlers_;
        for (const auto& handler : snapshot) {
            if (!handler->removed && handler->token->alive) handler->Call(sender, payload);
        }
    }

private:
    struct HandlerBase {
        explicit HandlerBase(const Object& owner) : token(owner.Token()) {}
        virtual ~HandlerBase() = default;
        virtual void Call(Sender* sender, const Payload& payload) = 0;
        std::shared_ptr<LifeToken> token;
        bool removed = false;
    };
    template <class Owner>
    struct Handler final : HandlerBase {
        Handler(Owner& o, Method<Owner> m) : HandlerBase(o), owner(&o), method(m) {}
        void Call(Sender* sender, const Payload& payload) override {
            (owner->*method)(sender, payload);
        }
        Owner* owner;
        Method<Owner> method;
    };

    std::vector<std::shared_ptr<HandlerBase>> handlers_;
};

}  // namespace Engine

namespace Engine {

// A callback that does nothing once `owner` has been destroyed: for result
// actions handed to a service that may answer after a scene change.
template <std::derived_from<Object> Owner, class Function>
auto OwnedBy(const Owner& owner, Function function) {
    return [token = owner.Token(), function = std::move(function)](auto&&... args) {
        if (token->alive) function(std::forward<decltype(args)>(args)...);
    };
}

}  // namespace Engine
