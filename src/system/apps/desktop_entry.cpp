/*
 * Reads a desktop entry file into a DesktopEntry and turns its Exec line into an argument list
 * that can be started without a shell. load caps the file size and hands the bytes to parse, which
 * keeps the first value of each key in the [Desktop Entry] group and picks Name by the language
 * list from preferredLanguages. commandLine splits Exec with splitExec and then expands or drops
 * the field codes. isRunnable checks TryExec and the resulting program on disk, and launch needs
 * both before it starts the program detached in the entry's folder or the home folder.
 */
#include "system/apps/desktop_entry.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QProcess>
#include <QStandardPaths>
#include <map>

namespace pimble {

namespace {

// The escapes of a string value: \s \n \t \r \\ (others are kept as written).
QString unescapeValue(const QString& raw) {
  QString out;
  out.reserve(raw.size());
  for (qsizetype i = 0; i < raw.size(); ++i) {
    const QChar c = raw[i];
    // Only a backslash followed by another character starts an escape; a trailing lone backslash
    // is kept as written. Example: "a\sb" gives "a b", while "a\qb" stays "a\qb".
    if (c != '\\' || i + 1 >= raw.size()) {
      out += c;
      continue;
    }
    const QChar next = raw[++i];
    switch (next.unicode()) {
      case 's':
        out += ' ';
        break;
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      case '\\':
        out += '\\';
        break;
      default:
        out += '\\';
        out += next;
    }
  }
  return out;
}

// Empty items are dropped, so a trailing ';' or ";;" adds nothing: "A;B;" gives ["A", "B"].
QStringList splitList(const QString& value) {
  QStringList items;
  for (const QString& item : value.split(';')) {
    if (!item.isEmpty()) items << item;
  }
  return items;
}

// Only the exact lowercase "true" counts; "True" or "1" read as false.
bool isTrue(const QString& value) {
  return value == QLatin1String("true");
}

// Splits Exec into words: double quotes group, and inside them a backslash
// escapes ", `, $ and itself. Nothing when a quote is left open.
std::optional<QStringList> splitExec(const QString& exec) {
  QStringList words;
  QString word;
  bool inWord = false;
  bool quoted = false;
  // Outside quotes a backslash is an ordinary character. Example: a "b c" d gives ["a", "b c",
  // "d"].
  for (qsizetype i = 0; i < exec.size(); ++i) {
    const QChar c = exec[i];
    if (quoted) {
      if (c == '"') {
        quoted = false;
      } else if (c == '\\' && i + 1 < exec.size() &&
                 QStringLiteral("\"`$\\").contains(exec[i + 1])) {
        // The escaped character is taken and the backslash dropped; before any other character the
        // backslash stays in the word.
        word += exec[++i];
      } else {
        word += c;
      }
    } else if (c == '"') {
      quoted = true;
      // Setting inWord here keeps an empty quoted pair "" as an empty word of its own.
      inWord = true;
    } else if (c == ' ' || c == '\t' || c == '\n') {
      if (inWord) words << word;
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (quoted) return std::nullopt;
  if (inWord) words << word;
  return words;
}

// Descriptors opened without close-on-exec, by this program's libraries
// (the sound server's shared memory) or by whatever started it, are no
// business of the applications it starts; a desktop's launcher closes them.
void closeDescriptorsOnExec() {
  // Marks every descriptor from 3 up as close-on-exec in one call, leaving stdin, stdout and
  // stderr inherited. When the call fails, the fallback lists /proc/self/fd and sets FD_CLOEXEC
  // one by one, skipping names that are not numbers.
  if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
  for (const QString& name :
       QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System)) {
    bool number = false;
    const int fd = name.toInt(&number);
    if (number && fd > 2) ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC);
  }
}

}  // namespace

QStringList DesktopEntry::preferredLanguages() {
  QByteArray locale;
  // The first non-empty variable wins, so an empty LC_ALL falls through to LC_MESSAGES.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    locale = qgetenv(name);
    if (!locale.isEmpty()) break;
  }
  QString text = QString::fromLocal8Bit(locale);
  // lang_COUNTRY.ENCODING@MODIFIER: the encoding plays no part.
  QString modifier;
  const qsizetype at = text.indexOf('@');
  if (at >= 0) {
    // The modifier keeps its '@'. Example: LANG="de_AT.UTF-8@euro" gives text "de_AT" and modifier
    // "@euro", and the result ["de_AT@euro", "de_AT", "de@euro", "de"].
    modifier = text.mid(at);
    text = text.left(at);
  }
  const qsizetype dot = text.indexOf('.');
  if (dot >= 0) text = text.left(dot);
  // C, POSIX or no locale at all give an empty list, so parse falls back to the plain Name.
  if (text.isEmpty() || text == QLatin1String("C") || text == QLatin1String("POSIX")) return {};
  const QString lang = text.section('_', 0, 0);
  QStringList result;
  const bool hasCountry = text.contains('_');
  if (hasCountry && !modifier.isEmpty()) result << text + modifier;
  if (hasCountry) result << text;
  if (!modifier.isEmpty()) result << lang + modifier;
  result << lang;
  return result;
}

std::optional<DesktopEntry> DesktopEntry::load(const QString& path, const QString& id,
                                               const QStringList& languages) {
  QFile file(path);
  // Desktop entries are small; anything huge is not one.
  if (!file.open(QIODevice::ReadOnly) || file.size() > 1024 * 1024) return std::nullopt;
  return parse(file.readAll(), path, id, languages);
}

std::optional<DesktopEntry> DesktopEntry::parse(const QByteArray& contents, const QString& path,
                                                const QString& id, const QStringList& languages) {
  std::map<QString, QString> keys;
  bool inMain = false;
  bool sawMain = false;
  for (const QByteArray& rawLine : contents.split('\n')) {
    const QString line = QString::fromUtf8(rawLine).trimmed();
    if (line.isEmpty() || line.startsWith('#')) continue;
    if (line.startsWith('[')) {
      // Only the first group is the entry itself; later groups are actions.
      if (sawMain) break;
      // Groups before [Desktop Entry] are skipped, because sawMain stays false until that header
      // is met; after it, the next header ends the loop.
      inMain = line == QLatin1String("[Desktop Entry]");
      sawMain = inMain;
      continue;
    }
    if (!inMain) continue;
    const qsizetype eq = line.indexOf('=');
    // A line without '=', or with nothing before it, is ignored.
    if (eq <= 0) continue;
    const QString key = line.left(eq).trimmed();
    // The first occurrence of a key counts.
    keys.emplace(key, line.mid(eq + 1).trimmed());
  }
  // A file with no [Desktop Entry] group gives nothing, whatever keys it holds.
  if (!sawMain) return std::nullopt;

  // Values are unescaped only when looked up; a missing key gives an empty string.
  auto value = [&](const QString& key) {
    const auto it = keys.find(key);
    return it == keys.end() ? QString() : unescapeValue(it->second);
  };
  // Tries each language variant in order, e.g. Name[de_AT] and then Name[de], before the plain
  // key.
  auto localized = [&](const QString& key) {
    for (const QString& language : languages) {
      const auto it = keys.find(key + '[' + language + ']');
      if (it != keys.end()) return unescapeValue(it->second);
    }
    return value(key);
  };

  DesktopEntry entry;
  entry.id = id;
  entry.path = path;
  entry.name = localized(QStringLiteral("Name"));
  entry.icon = value(QStringLiteral("Icon"));
  entry.exec = value(QStringLiteral("Exec"));
  entry.tryExec = value(QStringLiteral("TryExec"));
  entry.workingDirectory = value(QStringLiteral("Path"));
  entry.startupWMClass = value(QStringLiteral("StartupWMClass"));
  entry.categories = splitList(value(QStringLiteral("Categories")));
  entry.mimeTypes = splitList(value(QStringLiteral("MimeType")));
  entry.isApplication = value(QStringLiteral("Type")) == QLatin1String("Application");
  entry.noDisplay = isTrue(value(QStringLiteral("NoDisplay")));
  entry.hidden = isTrue(value(QStringLiteral("Hidden")));
  return entry;
}

std::optional<QStringList> DesktopEntry::commandLine() const {
  const auto words = splitExec(exec);
  // Exec that is missing, blank or has an unclosed quote gives nothing.
  if (!words || words->isEmpty()) return std::nullopt;
  QStringList args;
  for (const QString& word : *words) {
    // A word that is only %i becomes two words (or none without an icon).
    if (word == QLatin1String("%i")) {
      if (!icon.isEmpty()) args << QStringLiteral("--icon") << icon;
      continue;
    }
    // A word that is only a file or URL code is dropped whole, so no empty argument is passed:
    // "app %U" gives ["app"].
    if (word.size() == 2 && word[0] == '%' && QStringLiteral("fFuUdDnNvm").contains(word[1])) {
      continue;
    }
    QString expanded;
    for (qsizetype i = 0; i < word.size(); ++i) {
      if (word[i] != '%') {
        expanded += word[i];
        continue;
      }
      // A '%' at the end of a word makes the whole Exec invalid.
      if (i + 1 >= word.size()) return std::nullopt;
      const QChar code = word[++i];
      switch (code.unicode()) {
        case '%':
          expanded += '%';
          break;
        case 'c':
          expanded += name;
          break;
        case 'k':
          expanded += path;
          break;
        case 'i':
        case 'f':
        case 'F':
        case 'u':
        case 'U':
        case 'd':
        case 'D':
        case 'n':
        case 'N':
        case 'v':
        case 'm':
          // Inside a longer word these codes expand to nothing, so "--file=%f" becomes "--file=".
          break;
        default:
          return std::nullopt;  // an unknown field code makes Exec invalid
      }
    }
    args << expanded;
  }
  // The program word must survive expansion. For example, an Exec holding only "%U" leaves no
  // words.
  if (args.isEmpty() || args.first().isEmpty()) return std::nullopt;
  return args;
}

bool DesktopEntry::isRunnable() const {
  // A name starting with '/' is checked as a file; any other name is looked up in PATH.
  auto present = [](const QString& program) {
    if (program.startsWith('/')) return QFileInfo(program).isExecutable();
    return !QStandardPaths::findExecutable(program).isEmpty();
  };
  // TryExec, when given, must be present before Exec's program is checked.
  if (!tryExec.isEmpty() && !present(tryExec)) return false;
  const auto command = commandLine();
  return command && present(command->first());
}

std::optional<pid_t> DesktopEntry::launch() const {
  const auto command = commandLine();
  if (!command || !isRunnable()) return std::nullopt;
  QString program = command->first();
  // The same PATH lookup that isRunnable passed gives startDetached an absolute program.
  if (!program.startsWith('/')) program = QStandardPaths::findExecutable(program);
  qint64 pid = 0;
  // Launchers start applications in the home folder unless the entry says otherwise.
  const QString directory =
      QFileInfo(workingDirectory).isDir() ? workingDirectory : QDir::homePath();
  // This must come before startDetached so that the child does not inherit descriptors above 2.
  closeDescriptorsOnExec();
  // A start that reports no positive pid is treated as failure.
  if (!QProcess::startDetached(program, command->mid(1), directory, &pid) || pid <= 0) {
    return std::nullopt;
  }
  return static_cast<pid_t>(pid);
}

QIcon DesktopEntry::themeIcon() const {
  if (icon.isEmpty()) return {};
  // A name without a leading '/' is looked up in the icon theme; an absolute path must exist,
  // otherwise the result is a null icon.
  if (!icon.startsWith('/')) return QIcon::fromTheme(icon);
  return QFileInfo::exists(icon) ? QIcon(icon) : QIcon();
}

}  // namespace pimble
