/*
 * Checks how CProgressListCtrl draws its progress column, reads numbers from cell text and accepts
 * updates from other threads. The List fixture sets a cell's text and has DrawProgressCell paint
 * it into a 100 by 20 image, so one percent equals one pixel of bar. HasFrame and BarWidth then
 * sample fixed rows and columns of that image. One test renders the whole widget to confirm that
 * normal painting takes the same path, and the last one posts texts from a worker and applies them
 * with sendPostedEvents.
 */
#include "controls/progress_list.h"

#include "tests/controls/pixels.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QThread>

#include <gtest/gtest.h>

#include <climits>
#include <thread>

namespace {

const QColor kBar(51, 153, 255);
constexpr int kStatus = 4;

struct List {
    CProgressListCtrl list;
    explicit List(int rows = 1)
    {
        list.setColumnCount(5);
        // The rows have five columns and the last, index 4, is the progress column. It starts out
        // as "-", which draws no bar.
        list.SetProgressColumn(kStatus);
        for (int i = 0; i < rows; ++i)
            list.addTopLevelItem(new QTreeWidgetItem(QStringList({"a.pdf", "3", "1-3", "out", "-"})));
        list.resize(600, 200);
    }
    // One progress cell of the given text, drawn 100 x 20 pixels.
    QImage Cell(const QString& text)
    {
        list.SetItemText(0, kStatus, text);
        QImage image(100, 20, QImage::Format_RGB32);
        // Magenta marks what the drawing code leaves unpainted. Checks against the window colour
        // would fail on any such pixel.
        image.fill(Qt::magenta);
        QPainter p(&image);
        list.DrawProgressCell(0, kStatus, p, image.rect());
        return image;
    }
    QColor Window() const { return list.palette().color(QPalette::Base); }
};

bool HasFrame(const QImage& cell)
{
    // Samples the middle of each edge of the 100 by 20 cell, so the last column is 99 and the last
    // row is 19.
    return QColor(cell.pixel(0, 10)) == Qt::black && QColor(cell.pixel(99, 10)) == Qt::black &&
           QColor(cell.pixel(50, 0)) == Qt::black && QColor(cell.pixel(50, 19)) == Qt::black;
}

// Bar pixels along the row just inside the frame, where no text reaches.
int BarWidth(const QImage& cell) { return CountColor(cell, kBar, QRect(0, 1, 100, 1)); }

TEST(ProgressList, NumbersFromOneToAHundredDrawAFramedBar)
{
    List l;
    // The bar starts at x = 1, right of the frame, so 45 fills pixels 1 to 45. At 100 only pixels
    // 1 to 99 remain, hence a width of 99. The text "00%" counts as full although its digits read
    // as zero, while a plain "0" draws no bar.
    struct Case {
        const char* text;
        int bar;
        const char* sameAs;  // a text drawn the same way
    } cases[] = {
        {"45", 45, "45%"},
        {"100", 99, "100%"},  // the bar covers the frame's right edge
        {"00%", 99, "100"},
        {"7abc", 7, "7"},
        {" +1", 1, "1"},
    };
    for (const Case& c : cases) {
        const QImage cell = l.Cell(c.text);
        // A full bar paints over the right edge, where HasFrame expects black, so that case is
        // exempt. The next line still checks the left edge.
        EXPECT_TRUE(HasFrame(cell) || c.bar == 99) << c.text;
        EXPECT_EQ(QColor(cell.pixel(0, 10)), QColor(Qt::black)) << c.text;
        EXPECT_EQ(BarWidth(cell), c.bar) << c.text;
        EXPECT_EQ(QColor(cell.pixel(1, 1)), kBar) << c.text;
        // The area lies well inside the frame, so black pixels found there belong to the label.
        EXPECT_GT(CountColor(cell, Qt::black, QRect(30, 3, 40, 14)), 0) << c.text << ": label";
        EXPECT_EQ(cell, l.Cell(c.sameAs)) << c.text << " vs " << c.sameAs;
    }
    // The bar's right end: 45 of 100 pixels from left + 1.
    const QImage cell = l.Cell("45");
    EXPECT_EQ(QColor(cell.pixel(45, 1)), kBar);
    EXPECT_EQ(cell.pixel(46, 1), l.Window().rgb());
    EXPECT_EQ(cell.pixel(46, 18), l.Window().rgb()) << "bar ends one pixel above the bottom";
    EXPECT_EQ(QColor(cell.pixel(45, 18)), kBar);
}

TEST(ProgressList, OtherTextsAreOnlyWrittenCentred)
{
    List l;
    // The list holds zero, negatives, 101, plain words and a number too large for an int. Each
    // falls outside 1 to 100 and gets neither bar nor frame.
    for (const char* text : {"0", "-", "101", "-5", "Completed", "Failed", "99999999999"}) {
        const QImage cell = l.Cell(text);
        EXPECT_EQ(CountColor(cell, kBar), 0) << text;
        EXPECT_EQ(cell.pixel(0, 10), l.Window().rgb()) << text << ": no frame";
        EXPECT_EQ(cell.pixel(50, 0), l.Window().rgb()) << text << ": no frame";
        EXPECT_GT(CountColor(cell, Qt::black), 0) << text;
        // The text is centred both ways.
        const QRect ink = BoundsWhere(cell, [&](QRgb p) { return p != l.Window().rgb(); });
        // Pixels run from 0 to 99 across and 0 to 19 down, so the exact centre is 49.5 by 9.5. The
        // tolerance of 2 leaves room for the shapes of the glyphs.
        EXPECT_NEAR(ink.center().x(), 49.5, 2) << text;
        EXPECT_NEAR(ink.center().y(), 9.5, 2) << text;
    }
    // 101 is shown as it stands, not as a percentage.
    EXPECT_NE(l.Cell("101"), l.Cell("101%"));
}

TEST(ProgressList, EmptyCellIsOnlyTheWindowColour)
{
    List l;
    const QImage cell = l.Cell("");
    // The count must equal all 2000 pixels, which also shows that the background was fully
    // repainted.
    EXPECT_EQ(CountColor(cell, l.Window()), 100 * 20);
}

TEST(ProgressList, LeadingNumberIsParsedSafely)
{
    // Leading white space and one sign are accepted, then digits up to the first other character;
    // no digits give 0. Values beyond the int range stop at INT_MAX or INT_MIN instead of
    // wrapping, so a huge number cannot turn into a valid percentage.
    struct Case {
        const char* text;
        int value;
    } cases[] = {{"45", 45},         {"  42x", 42},       {"+5", 5},          {"-5", -5},
                 {"abc", 0},         {"", 0},             {"-", 0},           {"7abc", 7},
                 {"99999999999", INT_MAX}, {"-99999999999", INT_MIN}, {"2147483647", INT_MAX}, {"\t\n3", 3}};
    for (const Case& c : cases)
        EXPECT_EQ(CProgressListCtrl::LeadingNumber(c.text), c.value) << '"' << c.text << '"';
}

TEST(ProgressList, TheWidgetDrawsItsProgressColumnThisWay)
{
    for (int column : {0, kStatus}) {
        List l;
        l.list.SetProgressColumn(column);
        l.list.SetItemText(0, column, "50");
        l.list.show();
        const QImage image = Render(l.list);
        QRect cell = l.list.visualItemRect(l.list.topLevelItem(0));
        // visualItemRect spans the whole row, so it is narrowed to one column. The width is set
        // after the left edge because setLeft changes the width.
        cell.setLeft(l.list.header()->sectionViewportPosition(column));
        cell.setWidth(l.list.header()->sectionSize(column));
        // Item rectangles are relative to the viewport, while the rendered image starts at the
        // list's own corner, outside the header and border.
        cell.translate(l.list.viewport()->mapTo(&l.list, QPoint(0, 0)));
        EXPECT_GT(CountColor(image, kBar, cell), 0) << "column " << column;
        EXPECT_EQ(CountColor(image, kBar) , CountColor(image, kBar, cell)) << "only that cell, column " << column;
    }
}

TEST(ProgressList, UpdateFromAWorkerIsAppliedOnTheGuiThread)
{
    List l(2);
    QThread* appliedOn = nullptr;
    // A lambda connected without a context object runs in the thread that emits the signal, so it
    // records where the model was really changed.
    QObject::connect(l.list.model(), &QAbstractItemModel::dataChanged, [&] { appliedOn = QThread::currentThread(); });
    std::thread worker([&] {
        l.list.PostItemText(1, kStatus, "45");
        // Two texts are posted for the same cell; they are applied in order, so the later one must
        // remain.
        l.list.PostItemText(1, kStatus, "Completed");
    });
    worker.join();
    EXPECT_EQ(l.list.GetItemText(1, kStatus), "-") << "nothing applied before the GUI thread runs";
    QCoreApplication::sendPostedEvents(&l.list);
    EXPECT_EQ(l.list.GetItemText(1, kStatus), "Completed");
    EXPECT_EQ(appliedOn, QThread::currentThread());

    // A text posted to a list that is gone by then is dropped.
    auto* doomed = new CProgressListCtrl;
    doomed->setColumnCount(1);
    // The worker has finished before the delete, so the list is destroyed with its update still
    // queued. Qt removes an object's pending events when it is destroyed, and the final call must
    // run without reaching the deleted list.
    std::thread([doomed] { doomed->PostItemText(0, 0, "1"); }).join();
    delete doomed;
    QCoreApplication::sendPostedEvents();
}

}  // namespace
