/*
 * Walks Qt's accessible interfaces depth first, parents before children, and keeps a path of child
 * indices that walk passes to a visitor. below and elementsOf collect those elements into lists,
 * and at follows a saved path again from a root. Both overloads of picturesAndFrames check
 * elements against one shared table of unwanted kinds. One overload takes interfaces in this
 * process and matches role enums; the other takes elements read from the bus and matches role-name
 * strings. Each hit becomes a line of text through line. PrintTo lets GoogleTest print a role by
 * its name.
 */
#include "support/accessible_walk.h"

#include <QMetaEnum>
#include <QObject>
#include <QWidget>

namespace pimble::testing {
namespace {

// One path vector is pushed and popped around each child, so visit always sees the current path
// and the vector is back to its entry length on return; a visitor that wants to keep a path must
// copy it.
void walkFrom(QAccessibleInterface* element, ChildPath& path,
              const std::function<bool(QAccessibleInterface*, const ChildPath&)>& visit) {
  for (int i = 0; i < element->childCount(); ++i) {
    QAccessibleInterface* child = element->child(i);
    if (child == nullptr) continue;
    path.push_back(i);
    // A false answer from visit skips only this child's subtree; its siblings are still visited.
    if (visit(child, path)) walkFrom(child, path, visit);
    path.pop_back();
  }
}

// The two kinds, as this process and the bus name them.
struct Unwanted {
  QAccessible::Role role;
  const char* onTheBus;
  const char* what;
};
// Both picturesAndFrames overloads read this table, so a kind added here is checked in process and
// on the bus alike.
constexpr Unwanted unwanted[] = {
    {QAccessible::Graphic, "graphic", "a picture"},
    {QAccessible::Border, "frame", "a frame, read as a window of its own"},
};

// For example ("a picture", "logo", "") gives: a picture named "logo". A non-empty where adds "
// (where)" at the end.
std::string line(const char* what, const QString& name, const QString& where) {
  return std::string(what) + " named \"" + name.toStdString() + "\"" +
         (where.isEmpty() ? std::string() : " (" + where.toStdString() + ")");
}

}  // namespace

void walk(QAccessibleInterface* root,
          const std::function<bool(QAccessibleInterface*, const ChildPath&)>& visit) {
  if (root == nullptr) return;
  ChildPath path;
  walkFrom(root, path, visit);
}

std::vector<QAccessibleInterface*> below(QAccessibleInterface* root) {
  std::vector<QAccessibleInterface*> out;
  walk(root, [&](QAccessibleInterface* e, const ChildPath&) {
    out.push_back(e);
    return true;
  });
  return out;
}

std::vector<QAccessibleInterface*> elementsOf(QWidget* widget) {
  QAccessibleInterface* root = QAccessible::queryAccessibleInterface(widget);
  if (root == nullptr) return {};
  // The root itself comes first, unlike below, which leaves it out.
  std::vector<QAccessibleInterface*> out{root};
  for (QAccessibleInterface* e : below(root)) out.push_back(e);
  return out;
}

QAccessibleInterface* at(QAccessibleInterface* root, const ChildPath& path) {
  for (int index : path) {
    // A missing element partway down ends the lookup with null instead of being dereferenced; an
    // empty path returns root unchanged.
    if (root == nullptr) return nullptr;
    root = root->child(index);
  }
  return root;
}

QString roleName(QAccessible::Role role) {
  const char* key = QMetaEnum::fromType<QAccessible::Role>().valueToKey(int(role));
  // A value Qt's enum has no key for prints in hex, e.g. 65 gives "role 0x41".
  return key != nullptr ? QString::fromLatin1(key)
                        : QStringLiteral("role 0x%1").arg(int(role), 0, 16);
}

std::vector<std::string> picturesAndFrames(const std::vector<QAccessibleInterface*>& elements) {
  std::vector<std::string> out;
  for (QAccessibleInterface* e : elements)
    for (const Unwanted& kind : unwanted)
      if (e->role() == kind.role)
        out.push_back(line(kind.what, e->text(QAccessible::Name),
                           e->object() != nullptr ? e->object()->objectName() : QString()));
  return out;
}

std::vector<std::string> picturesAndFrames(const std::vector<AccessibleElement>& elements) {
  std::vector<std::string> out;
  for (const AccessibleElement& e : elements)
    for (const Unwanted& kind : unwanted)
      if (e.role == QLatin1String(kind.onTheBus)) out.push_back(line(kind.what, e.name, e.path));
  return out;
}

}  // namespace pimble::testing

void PrintTo(QAccessible::Role role, std::ostream* out) {
  *out << pimble::testing::roleName(role).toStdString();
}
