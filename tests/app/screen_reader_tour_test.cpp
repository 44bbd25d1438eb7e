// The first-run tour as a screen reader's user meets it.
#include "app/screen_reader_fixture.h"

namespace pimble::testing {
namespace {

const QString tourTitle = QStringLiteral("^Welcome to Pimble Glimmet$");

qsizetype indexOf(const QStringList& said, const QString& text) {
  for (qsizetype i = 0; i < said.size(); ++i)
    if (said[i].contains(text)) return i;
  return -1;
}

// Opening, the tour says its window, then its page with its words, then
// the button the keyboard is on, each once; Continue tells the next page,
// words and all, while the keyboard stays, and on the last page the same
// button, named anew, after the page. The page's pictures are no elements
// of their own.
TEST_F(ScreenReaderTest, TheTourTellsEachPageAsItComesAndItsPicturesAreNoElements) {
  listen();
  if (IsSkipped()) return;
  auto pimble = start();
  ASSERT_TRUE(pimble->started());
  const QString tour = pimble->shown(tourTitle, 20s);
  ASSERT_FALSE(tour.isEmpty()) << "no tour on a first run";
  ASSERT_TRUE(reader_->says("Continue push button")) << "Orca said:" << reader_->transcript();
  ASSERT_TRUE(reader_->settles());
  const QStringList opening = reader_->said();
  const qsizetype window = indexOf(opening, "Welcome to Pimble Glimmet");
  const qsizetype page = indexOf(opening, "notification Meet Pimble, Step 1 of 7");
  const qsizetype button = indexOf(opening, "Continue push button");
  EXPECT_TRUE(window >= 0 && window < page && page < button)
      << "Orca said:" << reader_->transcript();
  const qsizetype words = indexOf(opening, "Hi! I'm Pimble, your tiny desktop friend.");
  EXPECT_TRUE(page < words && words < button) << "the page's words not between";
  EXPECT_EQ(opening.filter("Welcome to Pimble Glimmet").size(), 1);
  EXPECT_EQ(opening.filter("Step 1 of 7").size(), 1) << "the first page told twice";

  // What Orca's user can find on the page: nothing without a name, no
  // frame that reads as another window.
  const std::vector<AccessibleElement> tree = bus_->tree(pimble->pid());
  int top = -1;
  for (size_t i = 0; i < tree.size(); ++i)
    if (tree[i].parent >= 0 && tree[size_t(tree[i].parent)].parent < 0 &&
        tree[i].name == "Welcome to Pimble Glimmet")
      top = int(i);
  ASSERT_GE(top, 0) << "the tour's window is not on the bus";
  const std::vector<AccessibleElement> shown = descendants(tree, top);
  EXPECT_GT(shown.size(), 5u);
  EXPECT_EQ(picturesAndFrames(shown), std::vector<std::string>{});

  const int from = reader_->mark();
  ASSERT_TRUE(type(tour, "Return"));
  EXPECT_TRUE(reader_->says("notification What should Pimble help with?, Step 2 of 7", from))
      << "Orca said:" << reader_->transcript(from);
  const auto primary = bus_->element(pimble->pid(), "push button", "Continue");
  ASSERT_TRUE(primary);
  EXPECT_TRUE(primary->has("focused")) << "the keyboard left Continue";
  // The page's words with it.
  ASSERT_TRUE(reader_->says("Change any of this later in Settings.", from))
      << "Orca said:" << reader_->transcript(from);

  // On to the last page (the awareness page left out), each page heard
  // before the next is asked for. There the way forward says something
  // else: heard as the control the keyboard is on, after the page.
  const auto next = [&](const char* place) {
    const int before = reader_->mark();
    EXPECT_TRUE(type(tour, "Return"));
    EXPECT_TRUE(reader_->says(place, before)) << place << ":" << reader_->transcript(before);
    return before;
  };
  for (const char* place : {"Step 3 of 7", "Step 5 of 7", "Step 6 of 7"}) next(place);
  const int last = next("notification All set, Step 7 of 7");
  ASSERT_TRUE(reader_->says("Start using Pimble push button", last))
      << "Orca said:" << reader_->transcript(last);
  const QStringList done = reader_->said().mid(last);
  const qsizetype tips = indexOf(done, "Drag Pimble anywhere. It flies!");
  EXPECT_TRUE(tips >= 0 && tips < indexOf(done, "Start using Pimble push button"))
      << "Orca said:" << reader_->transcript(last);
  EXPECT_EQ(pimble->end(), 0);
}

}  // namespace
}  // namespace pimble::testing
