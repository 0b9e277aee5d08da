// The window under the light palette it was designed for and under a dark
// one (Fusion with a dark palette, as dark desktop themes give it): a grab
// of the window, offscreen, must show every text readable against what is
// behind it, in the list, the labels, the folder field and the link.

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMap>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <cmath>

#include "controls/check_list_ctrl.h"
#include "controls/hyper_link.h"
#include "tarnwick_dlg.h"
#include "window_fixture.h"

extern "C" {
#include <libavutil/log.h>
}

using windowtest::MessageCapture;
using windowtest::Q;
using windowtest::TempProgramFolder;

namespace {

QPalette DarkPalette() {
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(45, 45, 48));
    dark.setColor(QPalette::WindowText, QColor(235, 235, 235));
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::AlternateBase, QColor(45, 45, 48));
    dark.setColor(QPalette::Text, QColor(235, 235, 235));
    dark.setColor(QPalette::Button, QColor(55, 55, 58));
    dark.setColor(QPalette::ButtonText, QColor(235, 235, 235));
    dark.setColor(QPalette::ToolTipBase, QColor(30, 30, 30));
    dark.setColor(QPalette::ToolTipText, QColor(235, 235, 235));
    dark.setColor(QPalette::Link, QColor(90, 160, 255));
    dark.setColor(QPalette::LinkVisited, QColor(190, 140, 255));
    dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
    dark.setColor(QPalette::HighlightedText, Qt::black);
    return dark;
}

// Relative luminance and contrast ratio as the web's accessibility
// guidelines define them: 1 for the same colour, 21 for black on white.
double Luminance(QColor color) {
    const auto channel = [](double value) {
        value /= 255.0;
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.red()) + 0.7152 * channel(color.green()) +
           0.0722 * channel(color.blue());
}

double Contrast(QColor a, QColor b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The background of `area` is its most common colour; its text is the
// pixel that stands out most from it. Returns their contrast.
double TextContrast(const QImage& image, const QRect& area) {
    QMap<QRgb, int> counts;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) ++counts[image.pixel(x, y)];
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) most = it.value(), background = it.key();
    double best = 1.0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        best = std::max(best, Contrast(QColor(it.key()), QColor(background)));
    return best;
}

QRect AreaOf(QWidget& window, QWidget* widget) {
    return QRect(widget->mapTo(&window, QPoint(0, 0)), widget->size());
}

}  // namespace

class ThemeTest : public QObject {
    Q_OBJECT

    // Every text of the window, grabbed, with its contrast; at least 3:1
    // (large and bold texts), well above the 1.3:1 of light text on the
    // light blue.
    static void ExpectReadable(CTarnwickDlg& dlg) {
        QApplication::processEvents();
        const QImage shot = dlg.grab().toImage();
        CCheckListCtrl& list = dlg.FileList();
        QRect cell = list.visualRect(list.model()->index(0, CTarnwickDlg::kColDuration));
        cell.translate(list.viewport()->mapTo(&dlg, QPoint(0, 0)));
        const QRect header = AreaOf(dlg, list.header())
                                 .intersected(QRect(cell.left(), 0, cell.width(), dlg.height()));
        const struct {
            const char* what;
            QRect area;
        } samples[] = {
            {"list cell", cell},
            {"column title", header},
            {"folder label", AreaOf(dlg, dlg.findChild<QLabel*>("outputFolderLabel"))},
            {"summary line", AreaOf(dlg, dlg.findChild<QLabel*>("summaryLine"))},
            {"folder field", AreaOf(dlg, dlg.findChild<QComboBox*>("outputFolder"))},
            {"help link", AreaOf(dlg, dlg.findChild<CHyperLink*>("helpLink"))},
        };
        for (const auto& sample : samples) {
            QVERIFY2(!sample.area.isEmpty(), sample.what);
            const double contrast = TextContrast(shot, sample.area);
            QVERIFY2(contrast >= 3.0,
                     qPrintable(QStringLiteral("%1: %2:1").arg(sample.what).arg(contrast)));
        }
    }

private slots:
    void initTestCase() {
        av_log_set_level(AV_LOG_WARNING);
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        m_light = QApplication::palette();
    }

    void init() {
        g_pEngine.reset();
        QApplication::setPalette(m_light);
        m_folder = std::make_unique<TempProgramFolder>();
        m_folder->WriteStandardFiles("[PATH]\nname=/tmp\n");
    }
    void cleanup() {
        m_folder.reset();
        g_pEngine.reset();
        QApplication::setPalette(m_light);
    }

    // The light palette keeps the designed colours: a light blue window and
    // a pale green list, with dark text on both.
    void lightKeepsTheDesignedColours() {
        MessageCapture messages;
        CTarnwickDlg dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        dlg.OnDropFiles({Q(Video())});
        const QImage shot = dlg.grab().toImage();
        QCOMPARE(QColor(shot.pixel(2, dlg.height() - 3)), QColor(187, 222, 251));
        CCheckListCtrl& list = dlg.FileList();
        const QPoint below = list.viewport()->mapTo(&dlg, QPoint(4, list.viewport()->height() - 4));
        QCOMPARE(QColor(shot.pixel(below)), QColor(241, 250, 233));
        ExpectReadable(dlg);
    }

    // A dark palette, set before the window opens or while it is open.
    void darkPaletteIsReadable_data() {
        QTest::addColumn<bool>("whileOpen");
        QTest::newRow("at start") << false;
        QTest::newRow("switched while open") << true;
    }

    void darkPaletteIsReadable() {
        QFETCH(bool, whileOpen);
        if (!whileOpen) QApplication::setPalette(DarkPalette());
        MessageCapture messages;
        CTarnwickDlg dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        dlg.OnDropFiles({Q(Video())});
        QCOMPARE(dlg.FileList().RowCount(), 1);
        if (whileOpen) QApplication::setPalette(DarkPalette());
        ExpectReadable(dlg);
        // The window follows the palette: no light area behind light text.
        const QImage shot = dlg.grab().toImage();
        QVERIFY(QColor(shot.pixel(2, dlg.height() - 3)).lightness() < 100);
        // The round start button's corners too: the window's colour, not a
        // square of the designed light blue around the button.
        const QWidget* start = dlg.findChild<QWidget*>(QStringLiteral("startButton"));
        QVERIFY(start);
        const QPoint corner = start->mapTo(&dlg, QPoint(1, 1));
        QCOMPARE(QColor(shot.pixel(corner)), QColor(shot.pixel(2, dlg.height() - 3)));
        // Its face is still painted.
        const QPoint middle = start->mapTo(&dlg, start->rect().center());
        QVERIFY(QColor(shot.pixel(middle)) != QColor(shot.pixel(2, dlg.height() - 3)));
    }

private:
    static std::filesystem::path Video() {
        return testmedia::Make("theme_video.mp4",
                               "-f lavfi -i testsrc=duration=1:size=160x120:rate=25 -c:v mpeg4");
    }

    QPalette m_light;
    std::unique_ptr<TempProgramFolder> m_folder;
};

QTEST_MAIN(ThemeTest)
#include "theme_test.moc"
