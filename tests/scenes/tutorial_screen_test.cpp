/*
 * Starts the game headlessly, waits for the menu scene and works the tutorial by tapping its
 * buttons. The page on show is read back from which Picture object is active, so the checks follow
 * what a player would see. A separate test asks for a picture that does not exist and expects null
 * plus a message naming the file.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/headless.h"
#include "menu/tutorial_manager.h"
#include "scenes/scene_table.h"
#include "scenes/start.h"
#include "scenes/tutorial_screen.h"

TEST(TutorialScreen, APlayerPagesThroughAndComesBackToTheFirstPage) {
    Engine::HeadlessRunner runner;
    ASSERT_EQ(Scenes::StartScene(runner.runtime, ""), std::nullopt);
    for (int frame = 0; frame < 60 && runner.runtime.CurrentScene().Index() != Scenes::kMenuScene;
         ++frame) {
        runner.Frames(1);
    }
    runner.Frames(1);
    // Taken only once the menu is current, since both lambdas below keep using this reference.
    Engine::Scene& scene = runner.runtime.CurrentScene();
    // A failed ASSERT here leaves only the lambda, so the test itself carries on.
    auto tap = [&](const char* path) {
        Engine::GameObject* object = scene.Find(path);
        ASSERT_NE(object, nullptr) << path;
        ASSERT_TRUE(runner.Tap(*object)) << path;
    };
    // Gives -1 when no page is active; only pages 0 to 7 are looked for.
    auto shownPage = [&] {
        int shown = -1, count = 0;
        for (int page = 0; page < 8; ++page) {
            Engine::GameObject* picture =
                scene.Find("Canvas/TutorialScreen/Picture" + std::to_string(page));
            if (picture != nullptr && picture->ActiveInHierarchy()) {
                shown = page;
                ++count;
                EXPECT_TRUE(scene.Find("Canvas/TutorialScreen/Text" + std::to_string(page))
                                ->ActiveInHierarchy());
            }
        }
        EXPECT_LE(count, 1);
        return shown;
    };
    tap("Canvas/MainScreen/TutorialButton");
    EXPECT_EQ(shownPage(), 0);
    auto* tutorial = scene.Find("Canvas/TutorialScreen")->GetComponent<Kelvaro::tutorialManager>();
    const int pages = static_cast<int>(tutorial->images.size());
    ASSERT_GE(pages, 4);
    for (int page = 0; page < pages; ++page) {
        // Every page shows a picture of the game.
        const auto* image = scene.Find("Canvas/TutorialScreen/Picture" + std::to_string(page))
                                ->GetComponent<Engine::Image>();
        ASSERT_TRUE(image->sprite) << page;
        EXPECT_EQ(image->sprite->width, 480);
        EXPECT_EQ(image->sprite->height, 675);
    }
    // Three taps more than needed: with 4 pages the third reaches page 3, and the rest must leave
    // it there.
    for (int i = 0; i < pages + 2; ++i) tap("Canvas/TutorialScreen/NextButton");
    EXPECT_EQ(shownPage(), pages - 1);
    tap("Canvas/TutorialScreen/PreviousButton");
    EXPECT_EQ(shownPage(), pages - 2);
    tap("Canvas/TutorialScreen/BackButton");
    EXPECT_FALSE(scene.Find("Canvas/TutorialScreen")->ActiveInHierarchy());
    // Left on page pages - 2, at least 2, so showing page 0 proves a reset.
    tap("Canvas/MainScreen/TutorialButton");
    EXPECT_EQ(shownPage(), 0);
}

TEST(TutorialScreen, AMissingPictureIsReported) {
    std::string problem;
    EXPECT_EQ(Scenes::TutorialPicture(99, problem), nullptr);
    EXPECT_NE(problem.find("page99.png"), std::string::npos) << problem;
}
