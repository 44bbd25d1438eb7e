/*
 * Tests desktop entry parsing and the lookups built on it: Exec splitting and field codes,
 * localized names and the main group, and entry lookup by id and by window. Further tests cover
 * Workspace choosing a default browser from mimeapps lists and mimeinfo caches, and Workspace's
 * category, icon and target lookups. The DesktopFolders fixture points each XDG variable into one
 * temporary directory through ScopedEnv values held for the fixture's lifetime. Each test writes
 * .desktop files there with app. The Workspace tests rewrite files between expectations and query
 * the same object again, which checks that changes are picked up by an existing instance.
 */
#include "system/apps/desktop_entry.h"

#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <QTemporaryDir>

#include "support/fake_time_source.h"
#include "system/apps/desktop_entries.h"
#include "system/apps/mime_apps.h"
#include "system/apps/workspace.h"
#include "system/probe_test_support.h"

namespace pimble {
namespace {

using testing::ScopedEnv;
using testing::writeFile;

// Builds a minimal entry around the given Exec with no preferred languages; the parse result is
// dereferenced unchecked, so this text must always parse.
DesktopEntry entryWithExec(const QString& exec) {
  const QByteArray text =
      "[Desktop Entry]\nType=Application\nName=Viewer\nIcon=viewer\nExec=" + exec.toUtf8() + "\n";
  return *DesktopEntry::parse(text, "/apps/viewer.desktop", "viewer", {});
}

TEST(DesktopEntryTest, ExecIsSplitLikeTheDesktopEntryRulesWithFieldCodesRemoved) {
  // %U is removed and leaves no word behind.
  EXPECT_EQ(entryWithExec("viewer %U").commandLine(), QStringList{"viewer"});
  // %f drops its whole word, while %u inside --x= leaves just --x=.
  EXPECT_EQ(entryWithExec("viewer --new-window %f --x=%u").commandLine(),
            (QStringList{"viewer", "--new-window", "--x="}));
  // Double quotes keep spaces together, a backslash inside quotes escapes a quote, dollar or
  // backslash, and %% is a literal percent sign.
  EXPECT_EQ(entryWithExec(R"("/opt/My App/run" "a \"quoted\" \$HOME \\ arg" 100%%)").commandLine(),
            (QStringList{"/opt/My App/run", R"(a "quoted" $HOME \ arg)", "100%"}));
  // %i becomes two words, %c the name, %k the file.
  EXPECT_EQ(entryWithExec("viewer %i --title=%c --from %k").commandLine(),
            (QStringList{"viewer", "--icon", "viewer", "--title=Viewer", "--from",
                         "/apps/viewer.desktop"}));
  // The string escapes of the file format apply before the Exec rules.
  EXPECT_EQ(entryWithExec(R"(viewer\sopen "--dir=C:\\\\x")").commandLine(),
            (QStringList{"viewer", "open", R"(--dir=C:\x)"}));
}

TEST(DesktopEntryTest, MalformedExecGivesNoCommand) {
  // Each of these fails in a different way: empty, a field code only, an unterminated quote, an
  // unknown code %z, and a lone trailing percent.
  EXPECT_FALSE(entryWithExec("").commandLine());
  EXPECT_FALSE(entryWithExec("%U").commandLine());
  EXPECT_FALSE(entryWithExec(R"(viewer "open quote)").commandLine());
  EXPECT_FALSE(entryWithExec("viewer %z").commandLine());
  EXPECT_FALSE(entryWithExec("viewer 100%").commandLine());
  EXPECT_FALSE(entryWithExec("viewer").isRunnable());  // no such program on PATH
}

TEST(DesktopEntryTest, ReadsTheMainGroupOnlyWithLocalizedName) {
  const QByteArray text =
      "# comment\n[Desktop Entry]\nType=Application\nName=Files\nName[de]=Dateien\n"
      "Name[de_AT]=Dateien (AT)\nCategories=Utility;Game;\nNoDisplay=true\n"
      "[Desktop Action new]\nName=Other\nExec=other\n";
  // With languages de_DE then de, no Name[de_DE] exists, so Name[de] is chosen; Name[de_AT]
  // matches neither.
  const auto entry = DesktopEntry::parse(text, "p", "files", {"de_DE", "de"});
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->name, "Dateien");
  EXPECT_EQ(entry->categories, (QStringList{"Utility", "Game"}));
  EXPECT_TRUE(entry->exec.isEmpty());  // the action's Exec is not the entry's
  // NoDisplay=true keeps the entry out of listings.
  EXPECT_FALSE(entry->isListed());
  // A file without a [Desktop Entry] group gives no entry.
  EXPECT_FALSE(DesktopEntry::parse("[Other Group]\nName=x\n", "p", "x", {}));
  EXPECT_FALSE(DesktopEntry::load("/nonexistent/x.desktop", "x", {}));

  ScopedEnv lcAll("LC_ALL", QString("de_AT.UTF-8@euro"));
  // The encoding is dropped, and the order is lang_COUNTRY@MODIFIER, lang_COUNTRY, lang@MODIFIER,
  // lang.
  EXPECT_EQ(DesktopEntry::preferredLanguages(),
            (QStringList{"de_AT@euro", "de_AT", "de@euro", "de"}));
  ScopedEnv c("LC_ALL", QString("C"));
  // The C locale gives no preferred languages.
  EXPECT_TRUE(DesktopEntry::preferredLanguages().isEmpty());
}

class DesktopFolders : public ::testing::Test {
 protected:
  // An assertion in SetUp stops the test if the temporary directory could not be made.
  void SetUp() override {
    ASSERT_TRUE(home_.isValid());
    dataHome_.emplace("XDG_DATA_HOME", home_.filePath("data"));
    dataDirs_.emplace("XDG_DATA_DIRS", home_.filePath("system"));
    configHome_.emplace("XDG_CONFIG_HOME", home_.filePath("config"));
    configDirs_.emplace("XDG_CONFIG_DIRS", home_.filePath("sysconfig"));
    // Test comes first here, which is why test-mimeapps.list counts as the desktop-specific file
    // later.
    desktop_.emplace("XDG_CURRENT_DESKTOP", QString("Test:Other"));
  }
  void app(const QString& relative, const QByteArray& body) {
    // Each entry gets Type and Exec=/bin/true ahead of its body, so it parses and has a command.
    ASSERT_TRUE(writeFile(home_.filePath(relative),
                          "[Desktop Entry]\nType=Application\nExec=/bin/true\n" + body));
  }

  QTemporaryDir home_;
  std::optional<ScopedEnv> dataHome_, dataDirs_, configHome_, configDirs_, desktop_;
};

TEST_F(DesktopFolders, TheUsersEntryHidesTheSystemsAndSubfoldersGiveDashedIds) {
  app("system/applications/editor.desktop", "Name=System Editor\n");
  app("data/applications/editor.desktop", "Name=My Editor\nIcon=/no/such/icon.png\n");
  app("system/applications/org/tool.desktop", "Name=Tool\nStartupWMClass=ToolWin\n");
  app("system/applications/gone.desktop", "Name=Gone\nHidden=true\n");
  app("system/applications/quiet.desktop", "Name=Quiet\nNoDisplay=true\n");
  DesktopEntries entries;
  // The data-home copy of editor wins over the system copy with the same id.
  EXPECT_EQ(entries.byId("editor")->name, "My Editor");
  // A subfolder joins the id with a dash, so org/tool.desktop becomes org-tool; byId also accepts
  // the id with .desktop on the end.
  EXPECT_EQ(entries.byId("org-tool.desktop")->name, "Tool");
  // Hidden=true makes the entry act as if it were not installed.
  EXPECT_FALSE(entries.byId("gone"));
  std::vector<QString> names;
  for (const auto& e : entries.installed()) names.push_back(e.name);
  // Only listed entries appear: Quiet (NoDisplay) and Gone (Hidden) are absent.
  EXPECT_EQ(names, (std::vector<QString>{"My Editor", "Tool"}));

  // Added later: picked up without a restart.
  app("data/applications/late.desktop", "Name=Late\n");
  EXPECT_TRUE(entries.byId("late"));

  WindowIdentity window;
  window.wmInstance = "tool";
  window.wmClass = "toolwin";  // StartupWMClass matches regardless of case
  EXPECT_EQ(entries.forWindow(window)->id, "org-tool");
  window = {};
  window.wmClass = "Editor";  // the class names the id
  EXPECT_EQ(entries.forWindow(window)->id, "editor");
  window = {};
  window.gtkApplicationId = "quiet";
  EXPECT_EQ(entries.forWindow(window)->id, "quiet");
  window = {};
  window.executable = "/usr/bin/true";
  window.firstArgument = "/bin/true";
  // Each entry here runs /bin/true, so matching by executable finds one of them.
  EXPECT_TRUE(entries.forWindow(window));
  window = {};
  window.wmClass = "Unknown";
  // No field of this window matches any entry.
  EXPECT_FALSE(entries.forWindow(window));
}

TEST_F(DesktopFolders, DefaultBrowserComesFromTheFirstMimeappsListNamingAnInstalledApp) {
  app("data/applications/firefox.desktop", "Name=Firefox\nCategories=Network;WebBrowser;\n");
  app("system/applications/chromium.desktop", "Name=Chromium\n");
  ASSERT_TRUE(writeFile(home_.filePath("sysconfig/mimeapps.list"),
                        "[Default Applications]\nx-scheme-handler/https=chromium.desktop\n"));
  // Workspace needs a time source; this one stands still.
  FakeTimeSource time;
  Workspace workspace(time);
  // Only the system config file exists, and it names chromium.
  EXPECT_EQ(workspace.defaultBrowser(), (ReturnTarget{"chromium", "Chromium"}));
  // The user's own file wins; an uninstalled first choice is passed over;
  // the desktop-specific file comes before the plain one.
  ASSERT_TRUE(writeFile(home_.filePath("config/mimeapps.list"),
                        "[Added Associations]\nx-scheme-handler/https=chromium.desktop;\n"
                        "[Default Applications]\nx-scheme-handler/https=missing.desktop;"
                        "firefox.desktop;\n"));
  // An added association does not make a default; missing.desktop is not installed and is skipped,
  // so firefox is next.
  EXPECT_EQ(workspace.defaultBrowser(), (ReturnTarget{"firefox", "Firefox"}));
  ASSERT_TRUE(writeFile(home_.filePath("config/test-mimeapps.list"),
                        "[Default Applications]\nx-scheme-handler/https=chromium.desktop\n"));
  // test-mimeapps.list, named after the first part of XDG_CURRENT_DESKTOP, ranks above the plain
  // mimeapps.list.
  EXPECT_EQ(workspace.defaultBrowser(), (ReturnTarget{"chromium", "Chromium"}));
  ASSERT_TRUE(writeFile(home_.filePath("config/test-mimeapps.list"), "garbage\n\0\xff"));
  ASSERT_TRUE(writeFile(home_.filePath("config/mimeapps.list"), ""));
  ASSERT_TRUE(writeFile(home_.filePath("sysconfig/mimeapps.list"),
                        "[Default Applications]\nx-scheme-handler/http=firefox.desktop\n"));
  // With no https default anywhere, the http default answers.
  EXPECT_EQ(workspace.defaultBrowser(), (ReturnTarget{"firefox", "Firefox"}));
  ASSERT_TRUE(writeFile(home_.filePath("sysconfig/mimeapps.list"), ""));
  // With no default of either kind left, Firefox's WebBrowser category alone does not make it the
  // browser.
  EXPECT_FALSE(workspace.defaultBrowser());
}

TEST_F(DesktopFolders, WithoutADefaultTheBrowserIsAnInstalledApplicationThatOpensHttps) {
  app("system/applications/firefox-esr.desktop",
      "Name=Firefox ESR\nMimeType=text/html;x-scheme-handler/https;\n");
  app("data/applications/viewer.desktop", "Name=Viewer\nMimeType=text/html;\n");
  FakeTimeSource time;
  Workspace workspace(time);
  // No mimeapps.list exists yet; only firefox-esr declares https, and viewer declares only
  // text/html.
  EXPECT_EQ(workspace.defaultBrowser(), (ReturnTarget{"firefox-esr", "Firefox ESR"}));
  // A folder's mimeinfo.cache gives its order; the user's added association
  // comes first, and one the user removed is passed over.
  app("system/applications/zen.desktop", "Name=Zen\nMimeType=x-scheme-handler/https;\n");
  ASSERT_TRUE(writeFile(home_.filePath("system/applications/mimeinfo.cache"),
                        "[MIME Cache]\nx-scheme-handler/https=gone.desktop;zen.desktop;\n"));
  // gone.desktop is listed first but is not installed, so zen is taken ahead of firefox-esr.
  EXPECT_EQ(workspace.defaultBrowser(), (ReturnTarget{"zen", "Zen"}));
  ASSERT_TRUE(writeFile(home_.filePath("config/mimeapps.list"),
                        "[Removed Associations]\nx-scheme-handler/https=zen.desktop\n"));
  // The removed association drops zen, leaving firefox-esr.
  EXPECT_EQ(workspace.defaultBrowser(), (ReturnTarget{"firefox-esr", "Firefox ESR"}));
  ASSERT_TRUE(writeFile(home_.filePath("data/applications/mimeapps.list"),
                        "[Added Associations]\nx-scheme-handler/https=viewer.desktop;\n"));
  // A mimeapps.list inside data/applications counts too; its added association puts viewer first
  // even though viewer's MimeType lacks https.
  EXPECT_EQ(workspace.defaultBrowser(), (ReturnTarget{"viewer", "Viewer"}));
}

TEST_F(DesktopFolders, PickedFilesNameTheirAppAndCategoriesGoToTheCatalogueAsWritten) {
  app("data/applications/game.desktop", "Name=Chess\nCategories=Game;BoardGame;\n");
  app("data/applications/tv.desktop", "Name=TV\nCategories=AudioVideo;Video;Player;\n");
  app("data/applications/plain.desktop", "Categories=;\n");
  FakeTimeSource time;
  Workspace workspace(time);
  // The Categories value comes back as written, trailing semicolon included.
  EXPECT_EQ(workspace.appStoreCategory("game"), "Game;BoardGame;");
  EXPECT_EQ(workspace.appStoreCategory("tv"), "AudioVideo;Video;Player;");
  // Categories=; counts as no category at all.
  EXPECT_FALSE(workspace.appStoreCategory("plain"));
  EXPECT_FALSE(workspace.appStoreCategory("unknown"));

  // An icon given as a file is used as it is; a missing file is not an icon.
  QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::red);
  ASSERT_TRUE(image.save(home_.filePath("chess.png"), "PNG"));
  app("data/applications/iconic.desktop",
      "Name=Iconic\nIcon=" + home_.filePath("chess.png").toUtf8());
  app("data/applications/broken.desktop",
      "Name=Broken\nIcon=" + home_.filePath("gone.png").toUtf8());
  EXPECT_FALSE(workspace.icon("iconic").pixmap(16).isNull());
  // A missing icon file falls back to the theme's generic executable icon, so its nullness matches
  // that icon's on the machine running the test.
  EXPECT_EQ(workspace.icon("broken").isNull(),
            QIcon::fromTheme("application-x-executable").isNull());

  EXPECT_EQ(Workspace::target(home_.filePath("data/applications/game.desktop")),
            (ReturnTarget{"game", "Chess"}));
  // Without a Name, the file name stands in.
  EXPECT_EQ(Workspace::target(home_.filePath("data/applications/plain.desktop")),
            (ReturnTarget{"plain", "plain"}));
  // A file that does not exist gives no target.
  EXPECT_FALSE(Workspace::target(home_.filePath("data/applications/none.desktop")));
  ASSERT_TRUE(writeFile(home_.filePath("link.desktop"), "[Desktop Entry]\nType=Link\nURL=x\n"));
  // A Type=Link entry is not an application and gives no target.
  EXPECT_FALSE(Workspace::target(home_.filePath("link.desktop")));
}

}  // namespace
}  // namespace pimble
