#pragma once

#include "ui/accessibility/widget_accessible.h"

namespace pimble {

class GlimmetHostView;

// Assistive technologies see the character as a button whose press is a
// click.
class GlimmetHostViewAccessible : public accessibility::WidgetAccessible {
 public:
  explicit GlimmetHostViewAccessible(GlimmetHostView* view);
  static QAccessibleInterface* make(QWidget* view);

  // The bridge offers only what is listed here: the press, though the
  // character never takes the keyboard's focus.
  QStringList actionNames() const override;
  void doAction(const QString& action) override;
};

}  // namespace pimble
