/*
 * Builds the video, sign-in and purchase controls of the main screen and the shop, and ties them
 * to the wallet passed in. Each offer's behaviour sits on its button's own object. Where a press
 * may be refused, the listener that explains it is added before the one that acts, so it judges
 * the state the player pressed in. Coin packs work differently: their buttons and a listener
 * object at the scene root all report to one shared IAP component. Layout is in fixed canvas
 * units, with text widths estimated in order to centre icons beside them.
 */
#include "scenes/services_ui.h"

#include <algorithm>
#include <string>

#include "platform/purchases.h"
#include "progress/iap.h"
#include "progress/shop_manager.h"
#include "scenes/refusals.h"
#include "scenes/widgets.h"
#include "services/ad_mob_manager.h"
#include "services/ads_manager.h"
#include "services/gp_authentication.h"
#include "services/mob_ads_initialize.h"
#include "services/mob_ads_rewarded.h"
#include "content/service_settings.h"

namespace Scenes {

namespace {

using Engine::GameObject;
using Engine::Rect;

// `costTokens` is what the tokens cost, not a number of tokens: the shop compares it with the
// wallet's `money` and shows it beside a coin.
struct TokenOffer {
    int amountTokens;
    int costTokens;
};
constexpr TokenOffer kTokenOffers[] = {{5, 1000}, {12, 2000}, {30, 4500}};

constexpr const char* kCoinPacks[] = {"coins_500",  "coins_1000",  "coins_2000",
                                      "coins_5000", "coins_12000", "coins_25000"};

constexpr Engine::Color kOfferColor = Widgets::kButtonColor;
// Deep amber: white reads on it, and it still says gold.
constexpr Engine::Color kPackColor{0.6f, 0.36f, 0.05f, 1};

// "12000 coins" as "12,000 coins": runs of five or more digits grouped.
std::string GroupThousands(const std::string& text) {
    // Other characters are copied one at a time and digit runs are taken whole, so each pass moves
    // `i` forward.
    std::string out;
    for (size_t i = 0; i < text.size();) {
        size_t end = i;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
        if (end == i) {
            out += text[i++];
            continue;
        }
        const std::string digits = text.substr(i, end - i);
        for (size_t k = 0; k < digits.size(); ++k) {
            // A comma goes in wherever a multiple of three digits remains: "25000" gets one at k =
            // 2, while "2000" is too short for any. Without k > 0 a six-digit run would start with
            // a comma.
            if (k > 0 && digits.size() >= 5 && (digits.size() - k) % 3 == 0) out += ',';
            out += digits[k];
        }
        i = end;
    }
    return out;
}
constexpr Engine::Color kVideoColor{0.15f, 0.47f, 0.29f, 1};  // white on it 5.4:1

// A button with a large first line and a smaller second one, each with the
// icon of what it counts in front of it when given one (a coin, a token).
Engine::Button& OfferButton(GameObject& parent, const std::string& name, const std::string& line,
                            const std::string& detail, const Rect& rect, Engine::Color color,
                            const char* lineIcon = nullptr, const char* detailIcon = nullptr) {
    Engine::Button& button = Widgets::TextButton(parent, name, line, rect);
    GameObject& object = button.GetGameObject();
    object.GetComponent<Engine::Image>()->color = color;
    GameObject& label = *object.Find("Label");
    // On a button 170 high the first line spans 10 to 93.5 and the second 93.5 to 161.5.
    const Rect lineRect{0, 10, rect.width, rect.height * 0.55f - 10};
    const Rect detailRect{0, rect.height * 0.55f, rect.width, rect.height * 0.4f};
    label.GetComponent<Engine::UIRect>()->rect = lineRect;
    // Set before withIcon runs, which may scale this size down to fit.
    label.GetComponent<Engine::Text>()->fontSize = Widgets::kCaptionText;
    // The icon and its text centred as one piece; a long text gets a
    // smaller size so the pair fits.
    auto withIcon = [&](GameObject& textObject, const char* icon, const Rect& area,
                        const char* iconName) {
        Engine::Text& text = *textObject.GetComponent<Engine::Text>();
        const float size = std::min(area.height * 0.8f, 60.0f), gap = 12, margin = 16;
        // At least 1, so the division below cannot meet a zero width.
        const float estimated = std::max(Widgets::EstimatedTextWidth(text), 1.0f);
        // A first line on a button 290 wide leaves 290 - 32 - 60 - 12 = 186 for the text; one
        // estimated at 248 is scaled to three quarters of its size.
        const float room = area.width - 2 * margin - size - gap;
        if (estimated > room) text.fontSize *= room / estimated;
        const float width = size + gap + std::min(estimated, room);
        // In that same case the pair is 258 wide and the icon starts at the margin, 16; shorter
        // text moves it further in.
        const float iconX = std::max(margin, (area.width - width) / 2);
        Widgets::IconImage(object, iconName, icon,
                           {iconX, area.y + (area.height - size) / 2, size, size});
        // The text's rect runs on to the button's right edge and is aligned left, so the gap after
        // the icon holds even when the estimate is off.
        textObject.GetComponent<Engine::UIRect>()->rect = {
            iconX + size + gap, area.y, area.width - iconX - size - gap, area.height};
        text.alignment = Engine::Text::Align::Left;
    };
    if (lineIcon != nullptr) withIcon(label, lineIcon, lineRect, "LineIcon");
    Engine::Text& detailText =
        Widgets::Label(object, "Detail", detail, detailRect, Widgets::kCaptionText);
    detailText.color = {1, 1, 1, 0.9f};
    if (detailIcon != nullptr)
        withIcon(detailText.GetGameObject(), detailIcon, detailRect, "DetailIcon");
    return button;
}

Engine::Text& Section(GameObject& parent, const std::string& name, const std::string& title,
                      float y) {
    Engine::Text& label = Widgets::Label(parent, name, title, {80, y, 920, 70}, Widgets::kBodyText);
    label.alignment = Engine::Text::Align::Left;
    return label;
}

}  // namespace

void AddMainScreenServices(GameObject& mainScreen, Kelvaro::EconomyManager& wallet) {
    const Services::ServiceSettings& settings = Services::GameServiceSettings();
    // At the root, so the SDK starts with the scene whichever screen opens first.
    mainScreen.GetScene().CreateObject("AdsStartup").AddComponent<MobAdsInitialize>();

    Engine::Button& video = Widgets::TextButton(mainScreen, "VideoOfferButton", "+100",
                                                {120, 24, 405, Widgets::kMinControl});
    video.GetGameObject().GetComponent<Engine::Image>()->color = kVideoColor;
    Widgets::CaptionOf(video).fontSize = Widgets::kBodyText;
    Widgets::AddButtonIcon(video, "play");
    // The reward's coin right after the caption, the three centred together.
    constexpr float kCoin = 52, kCoinGap = 24;
    GameObject& label = *video.GetGameObject().Find("Label");
    // A reference, so the shift and the new width below change the label's own rect.
    Engine::Rect& caption = label.GetComponent<Engine::UIRect>()->rect;
    // Icon and caption both move left by (52 + 24) / 2 = 38, half of what the coin and its gap add
    // on the right.
    video.GetGameObject().Find("Icon")->GetComponent<Engine::UIRect>()->rect.x -=
        (kCoin + kCoinGap) / 2;
    caption.x -= (kCoin + kCoinGap) / 2;
    // Measured from the caption's left edge after the shift, so it has to stay below that step;
    // computed earlier, the coin would sit 38 too far right.
    const float coinX =
        caption.x + Widgets::EstimatedTextWidth(*label.GetComponent<Engine::Text>()) + kCoinGap;
    // The caption ends before the coin, so larger text grows short of it.
    caption.width = coinX - kCoinGap / 2 - caption.x;
    Widgets::IconImage(video.GetGameObject(), "CoinIcon", "coin",
                       {coinX, (Widgets::kMinControl - kCoin) / 2, kCoin, kCoin});
    auto& offer = video.GetGameObject().AddComponent<MobAdsRewarded>();
    offer.economyManager = wallet;
    offer.rewardedUnitId = settings.rewardedAdUnitId;
    // A press with no video ready says so, between the wallet and the carousel.
    Engine::Text& notice = Widgets::Label(
        mainScreen, "VideoNotice", "", {0, 410, Engine::kCanvasWidth, 56}, Widgets::kCaptionText);
    notice.color = {0.55f, 0.2f, 0.15f, 1};
    auto& unavailable = video.GetGameObject().AddComponent<VideoNotice>();
    unavailable.label = &notice;
    Engine::Ref<MobAdsRewarded> shown = &offer;
    // Evaluated at the press and again while the notice shows. An offer that is gone, an ad not
    // yet created and an ad still loading all count as no video.
    unavailable.available = [shown] {
        return shown && shown->rewardedAd && shown->rewardedAd->IsLoaded();
    };
    // Added ahead of the listener that shows the ad, so readiness is checked before ShowRewardedAd
    // can change it.
    video.AddListener([&unavailable] { unavailable.Pressed(); });
    video.AddListener([&offer] { offer.ShowRewardedAd(); });

    Engine::Button& signIn = Widgets::TextButton(mainScreen, "SignInButton", "Sign in",
                                                 {555, 24, 405, Widgets::kMinControl});
    Widgets::CaptionOf(signIn).fontSize = Widgets::kCaptionText;
    signIn.GetGameObject().AddComponent<GPAuthentication>().m_SignIn = signIn;
}

void BuildShop(GameObject& shopScreen, Kelvaro::EconomyManager& wallet) {
    const Services::ServiceSettings& settings = Services::GameServiceSettings();

    Section(shopScreen, "TokensSection", "Tokens", 420);
    for (size_t i = 0; i < std::size(kTokenOffers); ++i) {
        const TokenOffer& offer = kTokenOffers[i];
        // Columns start at 80, 395 and 710, so the third ends at 1000, level with the coin packs'
        // right edge; a fourth would need a new layout.
        Engine::Button& button = OfferButton(
            // Appended, not "+" + string: GCC 12's false -Wrestrict.
            shopScreen, "TokenOffer",
            std::string(1, '+').append(std::to_string(offer.amountTokens)),
            std::to_string(offer.costTokens), {80 + static_cast<float>(i) * 315, 500, 290, 170},
            kOfferColor, "token", "coin");
        auto& shop = button.GetGameObject().AddComponent<ShopManager>();
        shop.amountTokens = offer.amountTokens;
        shop.costTokens = offer.costTokens;
        shop.button = button;
        shop.economyManager = wallet;
        Engine::Ref<Kelvaro::EconomyManager> money = &wallet;
        // Copied as a plain number, since the check below runs long after the loop's `offer`
        // reference has gone out of scope.
        const int cost = offer.costTokens;
        // A balance equal to the cost is enough. With the wallet gone the price counts as payable,
        // so it is neither tinted nor refused.
        PriceRefusal::Attach(button,
                             *button.GetGameObject().Find("Detail")->GetComponent<Engine::Text>(),
                             [money, cost] { return !money || money->money >= cost; });
    }

    // Every completed purchase in this scene reaches the coin packs, also
    // one whose product has no button here.
    GameObject& store = shopScreen.GetScene().CreateObject("CoinPacks");
    // One IAP serves the scene-wide listener here and the pack buttons below, which hold a
    // reference to it, so it has to exist before they are built.
    auto& iap = store.AddComponent<IAP>();
    iap.economyManager = wallet;
    store.AddComponent<Engine::PurchaseListener>().onPurchaseComplete =
        [&iap](const Engine::Product* product) { iap.OnPurchaseComplete(product); };

    Section(shopScreen, "CoinsSection", "Coin packs", 700);
    for (size_t i = 0; i < std::size(kCoinPacks); ++i) {
        // Null when the settings do not list the id. The button is still made, with the id as its
        // first line ("coins_12000" shows as "coins_12,000") and no price.
        const Services::StoreProductSetting* product = settings.FindProduct(kCoinPacks[i]);
        const float x = 80 + static_cast<float>(i % 2) * 480;
        // The integer division has to happen before the cast: pack 3 gives row 1 and y = 970,
        // where a float division would give 1.5 and break the rows. The last row ends at 1330,
        // above the next section at 1360.
        const float y = 780 + static_cast<float>(i / 2) * 190;
        Engine::Button& button = OfferButton(
            shopScreen, "CoinPack", GroupThousands(product ? product->title : kCoinPacks[i]),
            product ? product->price : "", {x, y, 440, 170}, kPackColor, "coin");
        auto& purchase = button.GetGameObject().AddComponent<Engine::PurchaseButton>();
        purchase.productId = kCoinPacks[i];
        purchase.onPurchaseComplete = [&iap](const Engine::Product* bought) {
            iap.OnPurchaseComplete(bought);
        };
    }

    Section(shopScreen, "VideoSection", "Free money", 1360);
    // The first line brings its own play glyph, so only the detail gets an icon.
    Engine::Button& older = OfferButton(shopScreen, "VideoOffer", "▶ Watch a video", "+100",
                                        {80, 1440, 445, 170}, kVideoColor, nullptr, "coin");
    auto& adMob = older.GetGameObject().AddComponent<Kelvaro::AdMobManager>();
    adMob.economyManager = wallet;
    adMob.btnReward = older;
    older.AddListener([&adMob] { adMob.OnGetMorePointsClicked(); });
    // One text serves both video offers, handed to adMob here and to the second button's
    // VideoNotice below. It starts at 1625, just under the buttons, which end at 1610.
    Engine::Text& notice =
        Widgets::Label(shopScreen, "VideoNotice", "", {80, 1625, 920, 56}, Widgets::kCaptionText);
    notice.color = {0.55f, 0.2f, 0.15f, 1};
    adMob.unavailableNotice = &notice;

    Engine::Button& second =
        OfferButton(shopScreen, "SecondNetworkOffer", "▶ Another video", "+100",
                    {555, 1440, 445, 170}, kVideoColor, nullptr, "coin");
    auto& network = second.GetGameObject().AddComponent<Kelvaro::AdsManager>();
    network.economyManager = wallet;
    auto& unavailable = second.GetGameObject().AddComponent<VideoNotice>();
    unavailable.label = &notice;
    Engine::Runtime& runtime = shopScreen.GetRuntime();
    // Readiness is asked of the runtime's video ads by placement, so unlike the main screen's
    // offer this needs no ad object to look at.
    unavailable.available = [&runtime] {
        return runtime.VideoAds().IsReady(Kelvaro::AdsManager::kPlacement);
    };
    // As on the main screen, the notice looks at readiness before the next listener tries to show
    // the video.
    second.AddListener([&unavailable] { unavailable.Pressed(); });
    second.AddListener([&network] { network.ShowRewardedAd(); });
}

}  // namespace Scenes
