#pragma once
// The marks around a ring that back its colour with a symbol, so the board
// can be played without telling colours apart. It sits on a child of the
// ring and, once the deal has given the ring its colour number, shows that
// colour's symbol texture.

#include <memory>
#include <vector>

#include "platform/engine/assets.h"
#include "platform/engine/behaviour.h"
#include "platform/engine/components.h"

namespace Kelvaro {

class RingMarks final : public Engine::ComponentOf<RingMarks, Engine::Behaviour> {
public:
    static const char* KindName() { return "RingMarks"; }

    // One texture per colour number, authored; a colour past the list shows
    // the last one.
    std::vector<std::shared_ptr<Engine::Texture>> symbols;

    void OnStart() override;
    void VisitFields(Engine::FieldVisitor& visitor) override;
};

}  // namespace Kelvaro
