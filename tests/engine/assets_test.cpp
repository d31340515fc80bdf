/*
 * Checks that the asset library files an asset under its kind together with its name, so equal
 * names of different kinds live side by side.
 */
#include <gtest/gtest.h>

#include "platform/engine/engine.h"

namespace Engine {
namespace {

template <class T>
std::shared_ptr<T> Named(const std::string& name) {
    auto asset = std::make_shared<T>();
    asset->name = name;
    return asset;
}

TEST(AssetLibrary, KindsShareANameWithoutReplacingEachOther) {
    AssetLibrary library;
    auto mesh = Named<Mesh>("tower");
    auto material = Named<Material>("tower");
    library.Add(mesh);
    library.Add(material);
    EXPECT_EQ(library.Find<Mesh>("tower"), mesh);
    EXPECT_EQ(library.Find<Material>("tower"), material);
    EXPECT_EQ(library.Find<Texture>("tower"), nullptr);
    EXPECT_EQ(library.FindAny("tower"), material);  // "Material" sorts before "Mesh"
    // Neither a prefix nor an extension of a stored name matches.
    EXPECT_EQ(library.FindAny("tow"), nullptr);
    EXPECT_EQ(library.FindAny("towers"), nullptr);

    auto newer = Named<Mesh>("tower");
    // Same kind and same name replaces the entry; the material stays.
    library.Add(newer);
    EXPECT_EQ(library.Find<Mesh>("tower"), newer);
    EXPECT_EQ(library.Find<Material>("tower"), material);
    library.Add(nullptr);  // ignored
}

}  // namespace
}  // namespace Engine
