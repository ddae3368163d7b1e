/*
 * Checks the credits scroller first as plain arithmetic, with the test calling Step itself and no
 * timer or window involved, then the credit texts, and last the real window. There the test looks
 * at the timer's state and first interval and closes the window once by key and once by button.
 */
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include "test_registry.h"
#include "tools/about/frm_about.h"

namespace korvex {
namespace {

class AboutTest : public QObject {
  Q_OBJECT

 private slots:
  void theLinesScrollThroughTheBandAndStartAgain() {
    constexpr int kLines = 15;
    constexpr int kTop = 100;
    constexpr int kHeight = 20;
    CreditsScroller scroller(kLines, kTop, kHeight);
    auto visible = [&] {
      QList<int> shown;
      for (int i = 0; i < kLines; ++i) {
        if (scroller.LineVisible(i)) shown << i;
      }
      return shown;
    };
    QCOMPARE(visible(), (QList<int>{0, 1, 2}));
    // The flag makes no difference to the pause before the first step; once the lines move it
    // chooses between 400 and 44 ms.
    QCOMPARE(scroller.NextDelayMs(false), 1500);
    QCOMPARE(scroller.NextDelayMs(true), 1500);

    // One step in: every line moved up 4 pixels, the fourth one came in.
    QVERIFY(!scroller.Step());
    QCOMPARE(scroller.LineTop(0), kTop - 4);
    QCOMPARE(visible(), (QList<int>{0, 1, 2, 3}));
    QCOMPARE(scroller.NextDelayMs(false), 400);
    QCOMPARE(scroller.NextDelayMs(true), 44);

    // The first line leaves once its top is more than half a line above its start.
    scroller.Step();
    QVERIFY(scroller.LineVisible(0));
    scroller.Step();
    QVERIFY(!scroller.LineVisible(0));

    // The last line passes the top of the window; then everything starts over.
    int steps = 3;
    while (!scroller.Step()) {
      ++steps;
      // Makes a scroller that never starts over fail here instead of hanging the test.
      QVERIFY(steps < 1000);
    }
    // The last line's bottom starts at 100 + 14 * 20 + 20 = 400, so at 4 pixels a step the 100th
    // step starts over; the + 3 rounds up. The loop doesn't count the step that returns true,
    // hence steps + 1.
    QCOMPARE(steps + 1, (kTop + (kLines - 1) * kHeight + kHeight + 3) / 4);
    QCOMPARE(scroller.LineTop(0), kTop);
    QCOMPARE(visible(), (QList<int>{0, 1, 2}));
    // The lines stand as at the start, yet the pause is 3300 and not 1500, so the scroller
    // remembers that it has been round.
    QCOMPARE(scroller.NextDelayMs(false), 3300);
  }

  void theWindowShowsFifteenLinesAndTheVersion() {
    const std::vector<CreditLine> lines = AboutLines();
    QCOMPARE(lines.size(), std::size_t{15});
    QCOMPARE(lines[0].text, QStringLiteral("Description"));
    QCOMPARE(lines[0].style, CreditLine::Style::kHeading);
    QCOMPARE(lines[1].text, QStringLiteral("A whole new scripting experience."));
    QCOMPARE(lines[2].style, CreditLine::Style::kGreyed);
    QCOMPARE(lines[3].text, QStringLiteral("Thanks and greetings"));
    const QRegularExpression credit(QStringLiteral(
        " \u2013 (Alpha testing|Beta testing|Command reverse engineering|Scripting research)$"));
    for (std::size_t i = 4; i < lines.size(); ++i) {
      QVERIFY2(credit.match(lines[i].text).hasMatch(), qPrintable(lines[i].text));
    }
    QVERIFY(QRegularExpression(QStringLiteral("^v\\d+\\.\\d+\\.\\d+$"))
                .match(AboutVersionText())
                .hasMatch());

    FrmAbout frm(nullptr);
    frm.show();
    QCOMPARE(frm.windowTitle(), QStringLiteral("About"));
    auto* timer = frm.findChild<QTimer*>(QStringLiteral("tmrScroll"));
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 1500);
    QTest::keyClick(&frm, Qt::Key_Escape);
    QVERIFY(!frm.isVisible());
    QVERIFY(!timer->isActive());
    frm.show();
    QTest::mouseClick(frm.findChild<QPushButton*>(QStringLiteral("cmdYay")), Qt::LeftButton);
    QVERIFY(!frm.isVisible());
  }
};

KORVEX_TOOLS_TEST(AboutTest, "about")

}  // namespace
}  // namespace korvex

#include "about_test.moc"
