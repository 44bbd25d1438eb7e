/*
 * Reads a running program's AT-SPI accessibility tree over an accessibility bus of its own, and
 * acts on the elements found there. The constructor starts at-spi-bus-launcher, asks the session
 * bus for the accessibility bus's address, connects to it under a unique name, starts the registry
 * and collects "showing" events into shown_. tree(), element() and find() each find the program's
 * connections by pid, then walk breadth-first from each root path, capped at 5000 nodes. place(),
 * press() and the second text() build on find(). The destructor disconnects and stops the registry
 * by its pid.
 */
#include "support/accessibility_tree.h"

#include <signal.h>

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QSet>
#include <QUuid>
#include <deque>
#include <utility>

namespace pimble::testing {
namespace {

const QString launcherPath = QStringLiteral("/usr/libexec/at-spi-bus-launcher");
const QString accessible = QStringLiteral("org.a11y.atspi.Accessible");

// Blocks for up to 2000 ms. A failure comes back as an error message rather than a reply, which
// callers tell apart by the message's type.
QDBusMessage call(const QDBusConnection& bus, const QString& service, const QString& path,
                  const QString& interface, const QString& method, const QVariantList& args = {}) {
  QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
  message.setArguments(args);
  return bus.call(message, QDBus::Block, 2000);
}

using Node = std::pair<QString, QString>;  // bus name, object path

// The reply's first argument, or nothing where the call failed.
std::optional<QDBusArgument> answer(const QDBusMessage& reply) {
  // An error reply and a reply without arguments both give nothing, so callers treat a failed call
  // like an element without that interface.
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
    return std::nullopt;
  return reply.arguments().first().value<QDBusArgument>();
}

// An array of references to elements, (bus name, object path) each.
std::vector<Node> elements(const QDBusArgument& arg) {
  std::vector<Node> out;
  // Expects an array of (bus name, object path) structures. Each begin needs its end, or the
  // argument's read position is left inside the array.
  arg.beginArray();
  while (!arg.atEnd()) {
    QString service;
    QDBusObjectPath path;
    arg.beginStructure();
    arg >> service >> path;
    arg.endStructure();
    out.emplace_back(service, path.path());
  }
  arg.endArray();
  return out;
}

std::vector<Node> children(const QDBusConnection& bus, const Node& node) {
  // A failed GetChildren gives no children, so a walk ends at that node instead of failing.
  const auto arg = answer(call(bus, node.first, node.second, accessible, "GetChildren"));
  return arg ? elements(*arg) : std::vector<Node>{};
}

QString replyText(const QDBusMessage& reply) {
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
  const QVariant value = reply.arguments().first();
  // Properties.Get wraps its value in a D-Bus variant, which is unwrapped here. Methods such as
  // GetRoleName return a plain string, which is taken as it is.
  return value.canConvert<QDBusVariant>() ? value.value<QDBusVariant>().variant().toString()
                                          : value.toString();
}

// Screen coordinates; empty for an element that does not show.
QRect extents(const QDBusConnection& bus, const Node& node) {
  const auto arg = answer(call(bus, node.first, node.second, "org.a11y.atspi.Component",
                               "GetExtents", {QVariant::fromValue(0u)}));
  // An element without the Component interface gets an empty rectangle, the same as one that does
  // not show.
  if (!arg) return {};
  int x = 0, y = 0, w = 0, h = 0;
  arg->beginStructure();
  *arg >> x >> y >> w >> h;
  arg->endStructure();
  return QRect(x, y, w, h);
}

// AT-SPI's state numbers, as a screen reader names them.
const char* const stateNames[] = {"invalid",         "active",
                                  "armed",           "busy",
                                  "checked",         "collapsed",
                                  "defunct",         "editable",
                                  "enabled",         "expandable",
                                  "expanded",        "focusable",
                                  "focused",         "has tooltip",
                                  "horizontal",      "iconified",
                                  "modal",           "multi line",
                                  "multiselectable", "opaque",
                                  "pressed",         "resizable",
                                  "selectable",      "selected",
                                  "sensitive",       "showing",
                                  "single line",     "stale",
                                  "transient",       "vertical",
                                  "visible",         "manages descendants",
                                  "indeterminate",   "required",
                                  "truncated",       "animated",
                                  "invalid entry",   "supports autocompletion",
                                  "selectable text", "is default",
                                  "visited",         "checkable",
                                  "has popup",       "read only"};

QStringList states(const QDBusConnection& bus, const Node& node) {
  const auto arg = answer(call(bus, node.first, node.second, accessible, "GetState"));
  QStringList out;
  if (!arg) return out;
  // GetState answers with an array of 32-bit words. Bit b of word w is state w * 32 + b: bit 25 of
  // word 0 is "showing", and bit 0 of word 1 is 32, "indeterminate".
  std::vector<quint32> words;
  arg->beginArray();
  while (!arg->atEnd()) {
    quint32 word = 0;
    *arg >> word;
    words.push_back(word);
  }
  arg->endArray();
  for (std::size_t w = 0; w < words.size(); ++w)
    for (int bit = 0; bit < 32; ++bit)
      if ((words[w] >> bit) & 1u) {
        const std::size_t n = w * 32 + std::size_t(bit);
        // Set bits past the end of the table are dropped, not named.
        if (n < std::size(stateNames)) out << QString::fromLatin1(stateNames[n]);
      }
  return out;
}

QStringList actionNames(const QDBusConnection& bus, const Node& node) {
  const auto arg =
      answer(call(bus, node.first, node.second, "org.a11y.atspi.Action", "GetActions"));
  QStringList out;
  if (!arg) return out;
  arg->beginArray();
  while (!arg->atEnd()) {
    // Each action is a (name, description, key binding) structure, and only the name is kept. Its
    // place in the list is the number that act() passes to DoAction.
    QString name, description, keys;
    arg->beginStructure();
    *arg >> name >> description >> keys;
    arg->endStructure();
    out << name;
  }
  arg->endArray();
  return out;
}

QString nameOf(const QDBusConnection& bus, const Node& node) {
  return replyText(call(bus, node.first, node.second, "org.freedesktop.DBus.Properties", "Get",
                        {accessible, QStringLiteral("Name")}));
}

// The names of the elements in a labelled-by relation to the node.
QStringList labelledBy(const QDBusConnection& bus, const Node& node) {
  // Each relation is a (type, array of target elements) structure, and only type 2 is kept here.
  constexpr uint labelledByRelation = 2;
  const auto arg = answer(call(bus, node.first, node.second, accessible, "GetRelationSet"));
  QStringList out;
  if (!arg) return out;
  arg->beginArray();
  while (!arg->atEnd()) {
    uint type = 0;
    arg->beginStructure();
    *arg >> type;
    // The targets are read for every relation, even one that is not kept, so that the argument
    // moves on to the next structure.
    const std::vector<Node> targets = elements(*arg);
    arg->endStructure();
    if (type == labelledByRelation)
      for (const Node& label : targets) out << nameOf(bus, label);
  }
  arg->endArray();
  return out;
}

// Makes one bus call for each field, plus one for each label's name, so a tree of n elements costs
// several calls per element. `parent` is stored as given: -1 for a root, or an index into the
// caller's output.
AccessibleElement read(const QDBusConnection& bus, const Node& node, int parent) {
  AccessibleElement e;
  e.connection = node.first;
  e.path = node.second;
  e.role = replyText(call(bus, node.first, node.second, accessible, "GetRoleName"));
  e.name = nameOf(bus, node);
  e.description = replyText(call(bus, node.first, node.second, "org.freedesktop.DBus.Properties",
                                 "Get", {accessible, QStringLiteral("Description")}));
  e.states = states(bus, node);
  e.actions = actionNames(bus, node);
  e.labelledBy = labelledBy(bus, node);
  // A failed call gives an empty string, so toInt() makes it 0.
  e.childCount = replyText(call(bus, node.first, node.second, "org.freedesktop.DBus.Properties",
                                "Get", {accessible, QStringLiteral("ChildCount")}))
                     .toInt();
  // Only a showing element is asked for its extents; any other keeps an empty place.
  if (e.states.contains(QStringLiteral("showing"))) e.place = extents(bus, node);
  e.parent = parent;
  return e;
}

// The program's own connections, which hold its tree: Qt's, and GTK's
// where Qt's GTK theme brought GTK in, which registers an application of
// its own (empty) from the same process.
QSet<QString> connectionsOf(const QDBusConnection& bus, qint64 pid) {
  QSet<QString> program;
  // Only unique names (those starting with ':') are kept, and only where their pid matches. The
  // set can therefore hold several connections of one process.
  for (const QString& name : bus.interface()->registeredServiceNames().value())
    if (name.startsWith(':') && bus.interface()->servicePid(name).value() == pid)
      program.insert(name);
  return program;
}

}  // namespace

// Walks each element's parent chain up to a root (-1), so the cost is elements times depth. An
// index that is out of range, or -1, matches nothing and gives an empty result.
std::vector<AccessibleElement> descendants(const std::vector<AccessibleElement>& tree, int index) {
  std::vector<AccessibleElement> out;
  for (std::size_t i = 0; i < tree.size(); ++i) {
    for (int up = tree[i].parent; up >= 0; up = tree[std::size_t(up)].parent) {
      if (up == index) {
        out.push_back(tree[i]);
        break;
      }
    }
  }
  return out;
}

std::vector<AccessibleElement> AccessibilityBus::tree(qint64 pid,
                                                      std::chrono::milliseconds timeout) const {
  std::vector<AccessibleElement> out;
  // Without a bus, the result is empty at once, with no wait.
  if (missing_ || connectionName_.isEmpty()) return out;
  const QDBusConnection bus(connectionName_);
  QSet<QString> program;
  // The assignment inside the predicate keeps the last set that was read, so `program` holds the
  // connections that were found when the wait ends.
  if (!waitUntil([&] { return !(program = connectionsOf(bus, pid)).isEmpty(); }, timeout))
    return out;
  // A FIFO queue makes the walk breadth-first, so each parent is appended before its children, and
  // the roots carry parent -1.
  std::deque<std::pair<Node, int>> open;
  for (const QString& connection : program)
    open.emplace_back(Node(connection, QStringLiteral("/org/a11y/atspi/accessible/root")), -1);
  QSet<Node> walked;
  // `walked` skips a node reached a second time. The cap of 5000 bounds the walk of a huge tree.
  while (!open.empty() && walked.size() < 5000) {
    const auto [node, parent] = open.front();
    open.pop_front();
    if (walked.contains(node)) continue;
    walked.insert(node);
    out.push_back(read(bus, node, parent));
    // The node's index in `out` becomes the parent of each child queued from it.
    const int here = int(out.size()) - 1;
    for (Node& child : children(bus, node)) open.emplace_back(std::move(child), here);
  }
  return out;
}

std::optional<AccessibleElement> AccessibilityBus::element(
    qint64 pid, const QString& role, const QString& name, std::chrono::milliseconds timeout) const {
  std::optional<AccessibleElement> found;
  // One wait: each look reads the tree as it stands, without a wait of its
  // own for the program to come on the bus.
  waitUntil(
      [&] {
        // The zero timeout makes each poll read the tree as it stands, so only the outer wait
        // bounds the time.
        for (const AccessibleElement& e : tree(pid, std::chrono::milliseconds(0))) {
          if (e.role == role && e.name == name) {
            found = e;
            return true;
          }
        }
        return false;
      },
      timeout);
  return found;
}

bool AccessibilityBus::act(const AccessibleElement& element, const QString& action) const {
  if (connectionName_.isEmpty()) return false;
  const QDBusConnection bus(connectionName_);
  const Node node(element.connection, element.path);
  // The action's position in GetActions is the index DoAction takes; a name that is not listed
  // gives false without a call.
  const int index = int(actionNames(bus, node).indexOf(action));
  if (index < 0) return false;
  const QDBusMessage reply = call(bus, node.first, node.second, "org.a11y.atspi.Action", "DoAction",
                                  {QVariant::fromValue(index)});
  // DoAction answers with a boolean, so a refusal gives false, just as a failed call does.
  return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
         reply.arguments().first().toBool();
}

std::optional<QString> AccessibilityBus::text(const AccessibleElement& element) const {
  if (connectionName_.isEmpty()) return std::nullopt;
  // From the first character to the last (-1).
  const QDBusMessage reply =
      call(QDBusConnection(connectionName_), element.connection, element.path,
           "org.a11y.atspi.Text", "GetText", {QVariant::fromValue(0), QVariant::fromValue(-1)});
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
    return std::nullopt;
  return reply.arguments().first().toString();
}

AccessibilityBus::AccessibilityBus(bool screenReaderOn) {
  // On each early return missing_ is set, and connectionName_ stays empty, which makes every later
  // lookup return nothing.
  if (auto why = missingProgram(launcherPath)) {
    missing_ = why;
    return;
  }
  const QString session = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
  if (session.isEmpty()) {
    missing_ = "DBUS_SESSION_BUS_ADDRESS is not set";
    return;
  }
  launcher_ = std::make_unique<ScopedProcess>(
      launcherPath, QStringList{"--launch-immediately",
                                screenReaderOn ? "--screen-reader=1" : "--screen-reader=0"});
  const QDBusConnection sessionBus =
      QDBusConnection::connectToBus(session, "a11y-session-" + QUuid::createUuid().toString());
  QString address;
  // The launcher registers org.a11y.Bus only after it starts, so GetAddress is polled until it
  // answers. The session connection is needed only for that address and is dropped right after.
  waitUntil([&] {
    address =
        replyText(call(sessionBus, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress"));
    return !address.isEmpty();
  });
  QDBusConnection::disconnectFromBus(sessionBus.name());
  if (address.isEmpty()) {
    missing_ = "at-spi-bus-launcher gave no accessibility bus";
    return;
  }
  connectionName_ = "a11y-" + QUuid::createUuid().toString();
  QDBusConnection bus = QDBusConnection::connectToBus(address, connectionName_);
  // The bus starts the registry on the first call for it (a program's
  // registering): started here, so that it is stopped with the bus, by its
  // pid.
  const QString registry = QStringLiteral("org.a11y.atspi.Registry");
  bus.interface()->startService(registry);
  if (!waitUntil([&] { return bus.interface()->isServiceRegistered(registry).value(); })) {
    missing_ = "the accessibility registry did not start";
    return;
  }
  // Kept for the destructor, which stops the registry with SIGTERM.
  registryPid_ = bus.interface()->servicePid(registry).value();
  // Programs tell of what they show only where someone listens.
  call(bus, registry, "/org/a11y/atspi/registry", registry, "RegisterEvent",
       {QStringLiteral("object:state-changed:showing"), QStringList(), QString()});
  // An empty service and path match StateChanged from any sender. shown_ is built at member
  // initialisation, before this body runs, so the slot's receiver exists.
  bus.connect(QString(), QString(), "org.a11y.atspi.Event.Object", "StateChanged", shown_.get(),
              SLOT(stateChanged(QDBusMessage)));
}

// Records an element only when its "showing" state is set to 1. The list only grows, and may
// repeat entries; find() skips repeats through its walked set.
void ShownElements::stateChanged(const QDBusMessage& message) {
  const QVariantList args = message.arguments();
  if (args.size() >= 2 && args[0].toString() == QLatin1String("showing") && args[1].toInt() == 1)
    shown.emplace_back(message.service(), message.path());
}

AccessibilityBus::~AccessibilityBus() {
  if (!connectionName_.isEmpty()) QDBusConnection::disconnectFromBus(connectionName_);
  // registryPid_ stays 0 unless the registry started, so SIGTERM goes only to a pid that was read
  // from the bus.
  if (registryPid_ > 0) ::kill(pid_t(registryPid_), SIGTERM);
}

// Unlike element(), this lookup matches only an element whose extents are not empty. A match that
// does not show is passed over, and the walk is retried until the timeout.
std::optional<AccessibilityBus::Element> AccessibilityBus::find(
    qint64 pid, const QString& role, const QString& name, std::chrono::milliseconds timeout) const {
  if (missing_ || connectionName_.isEmpty()) return std::nullopt;
  const QDBusConnection bus(connectionName_);
  std::optional<Element> found;
  waitUntil(
      [&] {
        const QSet<QString> program = connectionsOf(bus, pid);
        if (program.isEmpty()) return false;
        std::deque<Node> open;
        for (const QString& connection : program)
          open.emplace_back(connection, QStringLiteral("/org/a11y/atspi/accessible/root"));
        // Then what was shown, the latest before the older: a menu shown
        // anew has a new path. Most of it lies in the tree too, walked once.
        for (auto it = shown_->shown.rbegin(); it != shown_->shown.rend(); ++it)
          if (program.contains(it->first)) open.push_back(*it);
        QSet<Node> walked;
        while (!open.empty() && walked.size() < 5000) {
          const Node node = open.front();
          open.pop_front();
          if (walked.contains(node)) continue;
          walked.insert(node);
          // The name is asked first, so GetRoleName is called only for nodes whose name already
          // matches.
          if (nameOf(bus, node) == name &&
              replyText(call(bus, node.first, node.second, accessible, "GetRoleName")) == role) {
            if (const QRect rect = extents(bus, node); !rect.isEmpty()) {
              found = Element{node.first, node.second, rect};
              return true;
            }
          }
          // Children are queued even under a match that does not show, since a shown element may
          // lie below it.
          for (Node& child : children(bus, node)) open.push_back(std::move(child));
        }
        return false;
      },
      timeout);
  return found;
}

std::optional<QRect> AccessibilityBus::place(qint64 pid, const QString& role, const QString& name,
                                             std::chrono::milliseconds timeout) const {
  const auto element = find(pid, role, name, timeout);
  // Only the rectangle is kept; the element's connection and path are dropped.
  return element ? std::optional<QRect>(element->place) : std::nullopt;
}

std::optional<QString> AccessibilityBus::text(qint64 pid, const QString& role, const QString& name,
                                              std::chrono::milliseconds timeout) const {
  const auto found = find(pid, role, name, timeout);
  if (!found) return std::nullopt;
  // Only connection and path are filled in, which are all the first text() reads.
  AccessibleElement e;
  e.connection = found->connection;
  e.path = found->path;
  return text(e);
}

bool AccessibilityBus::press(qint64 pid, const QString& role, const QString& name) const {
  // Uses place()'s default timeout of five seconds, and clicks the centre of the rectangle it
  // finds.
  const auto at = place(pid, role, name);
  return at && clickAt(at->center());
}

bool clickAt(QPoint at) {
  // xdotool moves the pointer to absolute screen coordinates, then clicks button 1. Success is any
  // value from runTool.
  return runTool("xdotool",
                 {"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"})
      .has_value();
}

}  // namespace pimble::testing
