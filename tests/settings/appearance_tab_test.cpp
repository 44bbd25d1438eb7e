// The Appearance tab on the real model: every picker and switch writes its
// own field, the cape colour row, the tiny-messages text and the preview
// grids.

#include "settings/form/button_grid.h"
#include "settings/form/cape_swatches.h"
#include "settings/form/segmented_control.h"
#include "settings/settings_fixture.h"
#include "settings/tabs/appearance_settings_view.h"

namespace pimble {
namespace {

using testing::click;
using testing::SettingsWrites;

class AppearanceTabTest : public testing::ViewFixture<AppearanceSettingsView> {};

// Creating the view first means the controls exist before they are looked up below.
TEST_F(AppearanceTabTest, EachControlWritesItsOwnFieldAndModelChangesShowWithoutEcho) {
  view();
  // The fixture's defaults leave each of these switches on, so one click turns its field off. The
  // lambda names the only field that click may change.
  const std::pair<const char*, std::function<void(AppSettings&)>> switches[] = {
      {"followCursor", [](AppSettings& s) { s.followCursor = false; }},
      {"petting", [](AppSettings& s) { s.petting = false; }},
      {"surprises", [](AppSettings& s) { s.surprises = false; }},
      {"soundEffects", [](AppSettings& s) { s.soundEffects = false; }},
      {"showCape", [](AppSettings& s) { s.showCape = false; }}};
  // C++17 lambdas cannot capture a structured binding, so the name is copied into n.
  for (const auto& [name, edit] : switches)
    expectEdit([&, n = name] { click(find<QCheckBox>(n)); }, edit);
  // The int is the segment clicked and also the index the picker must report afterwards. For
  // example, bubbleStyle segment 2 is solid.
  const std::tuple<const char*, int, std::function<void(AppSettings&)>> pickers[] = {
      {"companionSize", 0, [](AppSettings& s) { s.companionSize = CompanionSize::small; }},
      {"animationIntensity", 1,
       [](AppSettings& s) { s.animationIntensity = AnimationIntensity::reduced; }},
      {"liveliness", 0, [](AppSettings& s) { s.liveliness = Liveliness::calm; }},
      {"bubbleStyle", 2, [](AppSettings& s) { s.bubbleStyle = BubbleStyle::solid; }},
      {"tinyMessages", 2,
       [](AppSettings& s) { s.tinyMessages = TinyMessages::greetingsAndNudges; }}};
  for (const auto& [name, segment, edit] : pickers) {
    auto* picker = find<SegmentedControl>(name);
    expectEdit([&, i = segment] { click(picker->segment(i)); }, edit);
    EXPECT_EQ(picker->currentIndex(), segment) << name;
  }

  // The cape row goes with the switch and keeps its colour.
  auto* swatches = find<CapeSwatches>("capeColor");
  auto* footnote = find<QLabel>("capeFootnote");
  // The switch loop above left showCape false, so the colour row is hidden at this point.
  EXPECT_FALSE(swatches->isVisible());
  // Turning the cape back on is one write and picking gold is a second, hence the count of 2. The
  // row reappears between the two clicks.
  expectEdit(
      [&] {
        click(find<QCheckBox>("showCape"));
        click(swatches->swatch(CapeColor::gold));
      },
      [](AppSettings& s) {
        s.showCape = true;
        s.capeColor = CapeColor::gold;
      },
      2);
  // The footnote opens with the chosen colour's wording.
  EXPECT_TRUE(footnote->text().startsWith("Golden.")) << footnote->text().toStdString();
  EXPECT_TRUE(swatches->swatch(CapeColor::gold)->isChecked());

  // Counts writes from here on. changeSettings below is one write, and the controls catching up
  // with the model must add none.
  SettingsWrites writes(model());
  changeSettings([](AppSettings& s) {
    s.companionSize = CompanionSize::large;
    s.animationIntensity = AnimationIntensity::off;
    s.capeColor = CapeColor::midnight;
    s.petting = true;
    s.bubbleStyle = BubbleStyle::glass;
  });
  // large is the third size segment and off the third intensity segment. glass is the second
  // bubble style, after solid took segment 2 earlier.
  EXPECT_EQ(find<SegmentedControl>("companionSize")->currentIndex(), 2);
  EXPECT_EQ(find<SegmentedControl>("animationIntensity")->currentIndex(), 2);
  EXPECT_EQ(find<SegmentedControl>("bubbleStyle")->currentIndex(), 1);
  EXPECT_TRUE(find<QCheckBox>("petting")->isChecked());
  EXPECT_TRUE(swatches->swatch(CapeColor::midnight)->isChecked());
  EXPECT_FALSE(swatches->swatch(CapeColor::gold)->isChecked());
  EXPECT_FALSE(footnote->text().startsWith("Golden."));
  EXPECT_EQ(writes.count(), 1);
}

TEST_F(AppearanceTabTest, TinyMessagesDescribeTheChoiceAndGateThePreview) {
  changeSettings([](AppSettings& s) { s.tinyMessages = TinyMessages::off; });
  auto* description = find<QLabel>("tinyMessagesDescription");
  auto* preview = find<QPushButton>("previewGreeting");
  const QString off = description->text();
  // With messages off the preview button is disabled. A real mouse click on a disabled button
  // emits nothing, so no call is recorded.
  EXPECT_FALSE(preview->isEnabled());
  QTest::mouseClick(preview, Qt::LeftButton);
  EXPECT_TRUE(calls.empty());

  // Segment 1 turns messages back on, which must both change the description and enable the
  // preview.
  click(find<SegmentedControl>("tinyMessages")->segment(1));
  EXPECT_NE(description->text(), off);
  click(preview);
  EXPECT_EQ(calls, std::vector<std::string>{"previewGreeting"});
}

TEST_F(AppearanceTabTest, PreviewGridsOfferEveryBehaviourAndTheStatesWorthSeeing) {
  auto* behaviors = find<ButtonGrid>("behaviorPreviews");
  auto* animations = find<ButtonGrid>("animationPreviews");
  // The behaviour grid holds 11 buttons and the animation grid 12. The animation grid leaves out
  // the two states checked below.
  ASSERT_EQ(behaviors->buttons().size(), 11u);
  ASSERT_EQ(animations->buttons().size(), 12u);
  for (QPushButton* b : animations->buttons()) {
    EXPECT_NE(b->text(), "Time check");
    EXPECT_NE(b->text(), "Petted");
  }
  // An empty edit with a count of 0 means preview buttons only call the program and never touch
  // settings. Clicking the same button twice gives two calls.
  expectEdit(
      [&] {
        click(behaviors->buttons()[10]);
        click(behaviors->buttons()[10]);
        click(animations->buttons()[4]);
        click(animations->buttons()[11]);
      },
      [](AppSettings&) {}, 0);
  EXPECT_EQ(calls,
            (std::vector<std::string>{"previewBehavior whirlwind", "previewBehavior whirlwind",
                                      "preview eyeRest", "preview rest"}));
  // The window's width gives columns of at least the least width.
  EXPECT_GE(behaviors->columnCount(), 4);
  // Every button is at least the grid's minimum column width.
  for (QPushButton* b : behaviors->buttons()) EXPECT_GE(b->width(), ButtonGrid::minimumColumnWidth);
}

}  // namespace
}  // namespace pimble
