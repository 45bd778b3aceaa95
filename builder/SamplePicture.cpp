/*
 * Paints a fixed example tree in four columns, with positions given in the coordinates of a 787 by
 * 402 picture. paintSamplePicture() scales the painter so that this picture fills the target, then
 * lays down the column bands and puts lines, icons and texts over them. The helpers for icons and
 * texts take the middle of the left edge as their anchor, so one row height places both, and the
 * helpers set the pen and brush they need themselves.
 */
#include "builder/SamplePicture.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace reelvista::builder {

namespace {

constexpr qreal kRowHeight = 42;
// The middle of the first genre's row. With eight genres the rows run from 66 to 66 + 7 * 42 =
// 360.
constexpr qreal kFirstGenreRow = 66;

const QColor kLineColour(0x8a, 0x96, 0xa8);
const QColor kTextColour(0x20, 0x20, 0x20);
const QColor kHeadingColour(0x1f, 0x4e, 0x8c);

// One labelled row; y is the row's middle in picture coordinates, not an index.
struct Branch {
    qreal y;
    QString name;
};

// The icon reaches 8 above and 8 below the anchor: a row at 66 fills 58 to 74. The back with its
// tab is drawn first because the flap covers most of it; an open flap leans 4 units past the
// back's right edge.
void drawFolder(QPainter& painter, const QPointF& leftMiddle, bool open) {
    const qreal x = leftMiddle.x();
    const qreal y = leftMiddle.y() - 8;
    QPainterPath back;
    back.moveTo(x, y + 2);
    back.lineTo(x + 8, y + 2);
    back.lineTo(x + 10, y);
    back.lineTo(x + 22, y);
    back.lineTo(x + 22, y + 16);
    back.lineTo(x, y + 16);
    back.closeSubpath();
    painter.setPen(QPen(QColor(0xb8, 0x8a, 0x14), 1));
    painter.setBrush(QColor(0xe8, 0xb7, 0x3a));
    painter.drawPath(back);

    QLinearGradient front(x, y + 4, x, y + 16);
    front.setColorAt(0, QColor(0xff, 0xe0, 0x8a));
    front.setColorAt(1, QColor(0xf4, 0xc4, 0x4e));
    painter.setBrush(front);
    QPainterPath flap;
    if (open) {
        flap.moveTo(x + 4, y + 6);
        flap.lineTo(x + 26, y + 6);
        flap.lineTo(x + 22, y + 16);
        flap.lineTo(x, y + 16);
    } else {
        flap.addRect(x, y + 4, 22, 12);
    }
    // The open flap needs this for its fourth edge; the rectangle is closed already.
    flap.closeSubpath();
    painter.drawPath(flap);
}

void drawMovieFile(QPainter& painter, const QPointF& leftMiddle, const QColor& band) {
    const qreal x = leftMiddle.x() + 3;
    const qreal y = leftMiddle.y() - 9;
    QPainterPath page;
    page.moveTo(x, y);
    page.lineTo(x + 10, y);
    page.lineTo(x + 14, y + 4);
    page.lineTo(x + 14, y + 18);
    page.lineTo(x, y + 18);
    page.closeSubpath();
    painter.setPen(QPen(QColor(0x70, 0x78, 0x84), 1));
    painter.setBrush(Qt::white);
    painter.drawPath(page);
    // Without this the band and the holes would get the page's grey outline.
    painter.setPen(Qt::NoPen);
    painter.setBrush(band);
    painter.drawRect(QRectF(x + 2, y + 8, 10, 6));
    painter.setBrush(Qt::white);
    // The holes start 3, 6.5 and 10 from the page's left edge, so the last ends at 11.5, inside
    // the band that ends at 12.
    for (int i = 0; i < 3; ++i)
        painter.drawRect(QRectF(x + 3 + i * 3.5, y + 9, 1.5, 1.2));
}

void drawText(QPainter& painter, const QPointF& leftMiddle, const QString& text) {
    painter.setPen(kTextColour);
    painter.drawText(QRectF(leftMiddle.x(), leftMiddle.y() - 11, 200, 22),
                     Qt::AlignLeft | Qt::AlignVCenter, text);
}

// A parent's line fanning out to its children's rows.
void drawBranches(QPainter& painter, qreal fromX, qreal parentY, qreal trunkX, qreal toX,
                  const QList<qreal>& rows) {
    painter.setPen(QPen(kLineColour, 1.2));
    painter.drawLine(QPointF(fromX, parentY), QPointF(trunkX, parentY));
    // Starting from the parent's row keeps the trunk joined to the parent even if its children all
    // lie on one side of it. For a parent at 66 with rows 44, 86 and 128 the trunk runs from 44 to
    // 128.
    qreal top = parentY;
    qreal bottom = parentY;
    for (const qreal row : rows) {
        top = qMin(top, row);
        bottom = qMax(bottom, row);
        painter.drawLine(QPointF(trunkX, row), QPointF(toX, row));
    }
    painter.drawLine(QPointF(trunkX, top), QPointF(trunkX, bottom));
}

void drawColumn(QPainter& painter, const QRectF& band, const QString& heading) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xea, 0xf1, 0xfb));
    painter.drawRoundedRect(band, 8, 8);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(14);
    // The bold heading font must not stay on the painter, or the row labels drawn later would be
    // bold as well.
    painter.save();
    painter.setFont(font);
    painter.setPen(kHeadingColour);
    painter.drawText(QRectF(band.left(), band.top() + 4, band.width(), 22), Qt::AlignCenter,
                     heading);
    painter.restore();
}

void drawMovies(QPainter& painter, qreal parentY, const QList<Branch>& files) {
    QList<qreal> rows;
    for (const Branch& file : files)
        rows.append(file.y);
    // These positions bridge the artist and file columns: the line leaves the artist's label at
    // 484, turns at 566 and stops at 584, just before the icons at 586.
    drawBranches(painter, 484, parentY, 566, 584, rows);
    for (const Branch& file : files) {
        // The part after the last dot in upper case, so "Goldfinger.vob" counts as VOB and gets
        // the green band; MKV is blue and the rest, such as mp4, orange.
        const QString extension = file.name.section(QLatin1Char('.'), -1).toUpper();
        const QColor band = extension == QLatin1String("MKV")   ? QColor(0x2f, 0x6f, 0xd0)
                            : extension == QLatin1String("VOB") ? QColor(0x2e, 0x9e, 0x5b)
                                                                : QColor(0xe0, 0x7b, 0x1f);
        drawMovieFile(painter, QPointF(586, file.y), band);
        drawText(painter, QPointF(608, file.y), file.name);
    }
}

}  // namespace

void paintSamplePicture(QPainter& painter, const QRectF& target) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The move comes before the scaling, so the target's corner is taken in the caller's units and
    // is not stretched itself.
    painter.translate(target.topLeft());
    // Width and height scale separately: a target of 1574 by 402 draws everything twice as wide
    // and no taller.
    painter.scale(target.width() / kSamplePictureSize.width(),
                  target.height() / kSamplePictureSize.height());
    painter.fillRect(QRectF(QPointF(0, 0), kSamplePictureSize), Qt::white);

    QFont font = painter.font();
    font.setPixelSize(13);
    font.setBold(false);
    painter.setFont(font);

    drawColumn(painter, QRectF(8, 8, 150, 386), QStringLiteral("主文件夹"));
    drawColumn(painter, QRectF(182, 8, 150, 386), QStringLiteral("电影分类文件夹"));
    drawColumn(painter, QRectF(376, 8, 164, 386), QStringLiteral("艺术家文件夹"));
    drawColumn(painter, QRectF(572, 8, 207, 386), QStringLiteral("电影文件"));

    const QStringList genres = {QStringLiteral("动作片"), QStringLiteral("喜剧片"),
                                QStringLiteral("爱情片"), QStringLiteral("科幻片"),
                                QStringLiteral("动画片"), QStringLiteral("恐怖片"),
                                QStringLiteral("纪录片"), QStringLiteral("战争片")};
    // Positions in the list above. The artists below hang on these rows, so a change in the order
    // of genres must be followed here.
    constexpr int kActionGenre = 0;
    constexpr int kScienceFictionGenre = 3;
    QList<qreal> genreRows;
    for (int i = 0; i < genres.size(); ++i)
        genreRows.append(kFirstGenreRow + i * kRowHeight);

    // The main folder, in the middle of its genres.
    const qreal mainY = (genreRows.first() + genreRows.last()) / 2;
    drawBranches(painter, 42, mainY, 168, 190, genreRows);
    drawFolder(painter, QPointF(18, mainY), true);
    drawText(painter, QPointF(18, mainY + 24), QStringLiteral("D:\\Movies"));

    for (int i = 0; i < genres.size(); ++i) {
        const bool open = i == kActionGenre || i == kScienceFictionGenre;
        drawFolder(painter, QPointF(192, genreRows[i]), open);
        drawText(painter, QPointF(222, genreRows[i]), genres[i]);
    }

    // The two groups share one column, so their rows must not overlap: this one ends at 128 and
    // the next starts at 170.
    const QList<Branch> actionArtists = {
        {44, QStringLiteral("成龙")}, {86, QStringLiteral("007")}, {128, QStringLiteral("李连杰")}};
    const QList<Branch> scienceFictionSeries = {{170, QStringLiteral("星球大战")},
                                                {212, QStringLiteral("黑客帝国")},
                                                {254, QStringLiteral("终结者")}};
    for (const auto& [genre, artists] : {std::pair{kActionGenre, actionArtists},
                                         std::pair{kScienceFictionGenre, scienceFictionSeries}}) {
        QList<qreal> rows;
        for (const Branch& artist : artists)
            rows.append(artist.y);
        drawBranches(painter, 276, genreRows[genre], 362, 384, rows);
        for (const Branch& artist : artists) {
            // The open folders are the two that have movie files; their rows, 86 and 170, are
            // repeated as the parent rows of the drawMovies() calls below and must change together
            // with them.
            const bool open =
                artist.name == QLatin1String("007") || artist.name == QStringLiteral("星球大战");
            drawFolder(painter, QPointF(386, artist.y), open);
            drawText(painter, QPointF(416, artist.y), artist.name);
        }
    }

    drawMovies(painter, 86,
               {{58, QStringLiteral("Casino Royale.MKV")},
                {86, QStringLiteral("Skyfall.MKV")},
                {114, QStringLiteral("Goldfinger.vob")}});
    drawMovies(painter, 170,
               {{156, QStringLiteral("星球大战 新希望.mp4")},
                {184, QStringLiteral("帝国反击战.MKV")},
                {212, QStringLiteral("绝地归来.vob")}});
    painter.restore();
}

}  // namespace reelvista::builder
