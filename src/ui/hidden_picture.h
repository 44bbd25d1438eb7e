#pragma once

#include <QObject>
#include <QPixmap>
#include <QRect>
#include <QSize>
#include <memory>

class QLayoutItem;
class QWidget;

namespace pimble {

// A picture that screen readers do not meet: drawn by the widget that
// holds it, in a place its layout keeps for it, with no widget of its own.
// (A label showing it would be an element of its own, an unnamed image;
// and every widget is one, whatever its name.)
class HiddenPicture : public QObject {
  Q_OBJECT
 public:
  // Drawn on `host` at `size` (points), over what the host draws and under
  // its children.
  HiddenPicture(QWidget* host, QSize size);

  // The place its layout keeps for it, for a layout of the host, which
  // then owns it; as a widget of that size would be placed: within the
  // room the layout gives it, at `alignment`, centred where that says
  // nothing.
  QLayoutItem* place(Qt::Alignment alignment = {});
  // The place a label showing it takes where the label is as wide as
  // `size` and as tall as its row, the picture at `alignment` in it.
  QLayoutItem* placeAsTallAsItsRow(Qt::Alignment alignment = Qt::AlignCenter);
  // Where the picture stands in its place, as a label's alignment says
  // where a label's picture stands: at the left, centred upright, unless
  // told otherwise.
  void setAlignment(Qt::Alignment alignment);

  // Drawn as a label draws its picture: at the pixmap's own size (its
  // device pixel ratio kept), pixel for pixel, at its alignment in its
  // place.
  void setPixmap(const QPixmap& pixmap);
  const QPixmap& pixmap() const { return pixmap_; }
  QSize size() const;
  void setSize(QSize size);
  // The room it stands in, in the host's coordinates; empty before its
  // layout has placed it.
  QRect geometry() const;
  QWidget* host() const { return host_; }

  // Shared with its layout's item.
  struct Place;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* host_;
  std::shared_ptr<Place> place_;
  QPixmap pixmap_;
};

}  // namespace pimble
