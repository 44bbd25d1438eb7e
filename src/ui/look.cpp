#include "ui/look.h"

#include <QApplication>
#include <QFontDatabase>
#include <QTextDocument>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace pimble::Look {
namespace {

struct Face {
  QString family;
  int weight;
};

// Older font files give each weight other than regular and bold a family of
// its own, named after the design and the weight ("Quicksand Medium"): those
// faces belong to the design too.
bool namesAWeight(const QString& word) {
  static const QStringList words = {"Thin",     "ExtraLight", "Light", "Medium", "SemiBold",
                                    "DemiBold", "ExtraBold",  "Black", "Heavy"};
  return words.contains(QString(word).remove(QLatin1Char(' ')), Qt::CaseInsensitive);
}

std::vector<Face> uprightFaces(const QString& design) {
  std::vector<Face> faces;
  for (const QString& family : QFontDatabase::families()) {
    if (family != design && !(family.startsWith(design + QLatin1Char(' ')) &&
                              namesAWeight(family.mid(design.size() + 1))))
      continue;
    for (const QString& style : QFontDatabase::styles(family)) {
      if (!QFontDatabase::italic(family, style))
        faces.push_back({family, QFontDatabase::weight(family, style)});
    }
  }
  return faces;
}

// The faces text is set in: those of the first rounded design installed
// with a face for body text and a heavier one for headlines, else none (the
// application font, whose faces Qt picks by weight).
struct Design {
  std::vector<Face> faces;
  Face body;
};

const Design& design() {
  static const Design chosen = [] {
    for (const char* name : {"Nunito", "Quicksand", "Comfortaa"}) {
      Design r{uprightFaces(QString::fromLatin1(name)), {}};
      if (r.faces.empty()) continue;
      // A medium face where there is one: a rounded design's regular face
      // is thin at bubble sizes.
      auto distance = [](const Face& f) {
        return f.weight == QFont::Medium ? 0 : 1 + std::abs(f.weight - QFont::Normal);
      };
      r.body = *std::min_element(r.faces.begin(), r.faces.end(), [&](const Face& a, const Face& b) {
        return distance(a) < distance(b);
      });
      const bool heavier = std::any_of(r.faces.begin(), r.faces.end(),
                                       [&](const Face& f) { return f.weight > r.body.weight; });
      if (heavier) return r;
    }
    return Design{};
  }();
  return chosen;
}

}  // namespace

QFont rounded(int pixelSize, QFont::Weight weight) {
  const Design& r = design();
  QFont f;
  if (r.faces.empty()) {
    f = QFont(QApplication::font().family());
    f.setWeight(weight);
  } else {
    // Asked for by weight alone, Qt would look for it within one family name
    // only, which may hold one face: the face is picked here instead, a
    // heavier weight always a face heavier than the body's. Where the body
    // moved up to a medium face, heavier text moves up as far, so headlines
    // stand out from it as much as from a regular body.
    Face face = r.body;
    if (weight > QFont::Normal) {
      const int wanted = weight + r.body.weight - QFont::Normal;
      int best = std::numeric_limits<int>::max();
      for (const Face& candidate : r.faces) {
        const int off = std::abs(candidate.weight - wanted);
        if (candidate.weight > r.body.weight && off < best) {
          best = off;
          face = candidate;
        }
      }
    }
    f = QFont(face.family);
    f.setWeight(QFont::Weight(face.weight));
  }
  f.setPixelSize(pixelSize);
  return f;
}

QColor accent() {
  return QColor::fromRgbF(1.0f, 0.584f, 0.0f);
}

QString literal(const QString& text) {
  QString out = text;
  out.replace(QLatin1Char('&'), QStringLiteral("&&"));
  return out;
}

QString literal(std::string_view text) {
  return literal(QString::fromUtf8(text.data(), qsizetype(text.size())));
}

QString plainToolTip(const QString& text) {
  if (!Qt::mightBeRichText(text)) return text;
  return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() +
         QStringLiteral("</p>");
}

}  // namespace pimble::Look
