/*
 * Checks how the tutorial pages move, stop at both ends and start over when the screen is
 * reopened. The fixture builds a hidden screen with one image and one text per page and hands them
 * to the component under test. Tests show the screen, press Next and Previous as method calls, and
 * compare the visible page numbers with the component's own counter.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/headless.h"
#include "menu/tutorial_manager.h"

using Kelvaro::tutorialManager;

namespace {

// A tutorial screen of `pages` pages, hidden until Show().
struct Tutorial {
    Engine::HeadlessRunner runner;
    Engine::GameObject* screen = nullptr;
    tutorialManager* tutorial = nullptr;
    // Both lists run in step: the same index in each belongs to the same page. The scene owns the
    // objects.
    std::vector<Engine::GameObject*> images, texts;

    explicit Tutorial(int pages) {
        runner.runtime.RegisterScene(0, [&](Engine::Scene& scene) {
            screen = &scene.CreateObject("Tutorial");
            tutorial = &screen->AddComponent<tutorialManager>();
            for (int page = 0; page < pages; ++page) {
                images.push_back(&screen->AddChild("Image" + std::to_string(page)));
                texts.push_back(&screen->AddChild("Text" + std::to_string(page)));
                tutorial->images.emplace_back(images.back());
                tutorial->texts.emplace_back(texts.back());
            }
            // Hidden before the first frame, so a test's Show() is the first real opening.
            screen->SetActive(false);
        });
        runner.runtime.LoadSceneNow(0);
        runner.Frames(1);
    }

    void Show() {
        screen->SetActive(true);
        // The frame lets whatever the screen does on opening finish before a test looks at its
        // pages.
        runner.Frames(1);
    }
    void Hide() { screen->SetActive(false); }

    // The pages whose image and text show; both must agree.
    std::vector<int> Shown() const {
        std::vector<int> shown;
        for (size_t page = 0; page < images.size(); ++page) {
            // A mismatch is reported with its page number but does not stop the loop; the image
            // alone then decides whether the page is listed.
            EXPECT_EQ(images[page]->ActiveSelf(), texts[page]->ActiveSelf()) << page;
            if (images[page]->ActiveSelf()) shown.push_back(static_cast<int>(page));
        }
        return shown;
    }
};

}  // namespace

TEST(Tutorial, OpensOnTheFirstPageAndPagesWithoutWrapping) {
    Tutorial fixture(5);
    fixture.Show();
    EXPECT_EQ(fixture.Shown(), std::vector<int>{0});
    fixture.tutorial->Previous();  // on the first page: nothing
    EXPECT_EQ(fixture.Shown(), std::vector<int>{0});
    for (int page = 1; page < 5; ++page) {
        fixture.tutorial->Next();
        EXPECT_EQ(fixture.Shown(), std::vector<int>{page});
        EXPECT_EQ(fixture.tutorial->currentScreen, page);
    }
    fixture.tutorial->Next();  // on the last page: nothing
    EXPECT_EQ(fixture.Shown(), std::vector<int>{4});
    fixture.tutorial->Previous();
    EXPECT_EQ(fixture.Shown(), std::vector<int>{3});
}

TEST(Tutorial, ShowingItAgainAfterLeavingOnPageThreeShowsPageZero) {
    Tutorial fixture(5);
    fixture.Show();
    // Three steps from page 0 leave page 3 showing. Reopening must reset both the visible page and
    // the counter, or the next press would continue from the old position.
    for (int i = 0; i < 3; ++i) fixture.tutorial->Next();
    EXPECT_EQ(fixture.Shown(), std::vector<int>{3});
    fixture.Hide();
    fixture.Show();
    EXPECT_EQ(fixture.Shown(), std::vector<int>{0});
    EXPECT_EQ(fixture.tutorial->currentScreen, 0);
}

TEST(Tutorial, WithASinglePageBothButtonsDoNothing) {
    // Page 0 is both first and last here, so the limits at both ends apply at once.
    Tutorial fixture(1);
    fixture.Show();
    fixture.tutorial->Next();
    fixture.tutorial->Previous();
    EXPECT_EQ(fixture.Shown(), std::vector<int>{0});
    EXPECT_EQ(fixture.tutorial->currentScreen, 0);
}
