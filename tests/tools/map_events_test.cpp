// The Map Events window as the main window opens it: a synthetic ROM's maps
// listed, filtered, and decompiled by keys and by a double click.
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>
#include <QTreeWidget>

#include "ui_common/script_document.h"
#include "editor/code_edit.h"
#include "editor/document_commands.h"
#include "editor/menu_names.h"
#include "editor/rom_tool_windows.h"
#include "editor/status_panels.h"
#include "support/dialog_driver.h"
#include "support/map_rom_builder.h"
#include "support/window_fixture.h"
#include "test_registry.h"
#include "tools/map_events/frm_map_events.h"

namespace korvex {
namespace {

using testing::MapRomBuilder;
using testing::MapSpec;
using testing::Ptr;

constexpr std::uint32_t kTable = 0x6F10;
constexpr std::uint32_t kScript = 0x1000;  // end
constexpr std::uint32_t kOther = 0x1100;   // end

// A FireRed bank of two maps: a named town with a map script table row, a
// person and a clone, a weather trigger and a sign; a house without a name
// whose person runs the other script.
void WriteSampleRom(const QString& path) {
  testing::RomBuilder rom(0x8000);
  rom.Game("BPR");
  rom.Bytes(kScript, {0x02}).Bytes(kOther, {0x02});
  MapSpec town;
  town.region_section = 0x58;  // FireRed's first named section
  town.map_scripts = {{.type = 4, .script = 0, .rows = {{0x4010, 1, Ptr(kScript)}}}};
  town.objects = {{.local_id = 1, .graphics = 7, .x = 5, .y = 6, .script = Ptr(kScript)},
                  {.local_id = 2, .graphics = 8, .kind = 1, .x = -2, .y = 3, .script = 0}};
  town.triggers = {{.x = 1, .y = 2, .var = 4, .value = 0, .script = 0}};
  town.signs = {{.x = 7, .y = 8, .kind = 0, .script = Ptr(kOther)}};
  MapSpec house;
  house.objects = {{.local_id = 1, .x = 1, .y = 1, .script = Ptr(kOther)}};
  MapRomBuilder builder(rom, 0x2000);
  builder.Place({{town, house}}, kTable);
  builder.PlaceNames(true,
                     {testing::StoredText(U"PALLET TOWN"), testing::StoredText(U"ROUTE 1"),
                      testing::StoredText(U"VIRIDIAN CITY")},
                     0x6E00);
  rom.WriteTo(path.toStdString());
}

// The shown rows under the bank, as "map/event: texts".
QStringList ShownRows(const QTreeWidget* tree) {
  QStringList rows;
  const QTreeWidgetItem* bank = tree->topLevelItem(0);
  for (int m = 0; bank && m < bank->childCount(); ++m) {
    const QTreeWidgetItem* map = bank->child(m);
    if (map->isHidden()) continue;
    rows << map->text(0);
    for (int e = 0; e < map->childCount(); ++e) {
      const QTreeWidgetItem* item = map->child(e);
      if (!item->isHidden()) rows << item->text(0) + u'|' + item->text(1) + u'|' + item->text(2);
    }
  }
  return rows;
}

class MapEventsTest : public QObject {
  Q_OBJECT

 private:
  WindowFixture f_;
  QString rom_;

  FrmMapEvents* Window() const { return f_.window->RomTools()->MapEvents(); }
  QTreeWidget* Tree() const { return Window()->tvwEvents(); }
  QTreeWidgetItem* EventItem(int map, int event) const {
    return Tree()->topLevelItem(0)->child(map)->child(event);
  }
  void OpenByKey() {
    QVERIFY(f_.window->LoadNewDoc(false, rom_, false));
    f_.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f_.window.get()));
    QTest::keyClick(f_.Doc()->txtCode(), Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(Window() && Window()->isVisible());
  }
  void MakeDirty() {
    f_.Doc()->txtCode()->setFocus();
    QTest::keyClicks(f_.Doc()->txtCode(), "draft");
  }

 private slots:
  void init() {
    f_.Init();
    rom_ = f_.Path(QStringLiteral("rom.gba"));
    WriteSampleRom(rom_);
  }
  void cleanup() { f_.Cleanup(); }

  void listsEveryMapAndFilters() {
    QVERIFY(!f_.A(menu::kMapEvents)->isEnabled());
    OpenByKey();
    QVERIFY(Window()->isEnabled());
    QCOMPARE(Tree()->topLevelItemCount(), 1);
    QCOMPARE(Tree()->topLevelItem(0)->text(0), QStringLiteral("Bank 0"));
    QCOMPARE(ShownRows(Tree()), QStringList({
                                    "Pallet Town (bank 0, map 0)",
                                    "Map script 1 [4: 0x4010 = 1]||0x001000",
                                    "Person 1|(5, 6)|0x001000",
                                    "Person 2|(-2, 3)|-",
                                    "Trigger 1|(1, 2)|-",
                                    "Sign 1|(7, 8)|0x001100",
                                    "Bank 0, Map 1",
                                    "Person 1|(1, 1)|0x001100",
                                }));
    QCOMPARE(Window()->lblStatus()->text(), QStringLiteral("Maps: 2"));

    struct Case {
      const char* filter;
      QStringList rows;
    };
    const Case cases[] = {
        // An offset, written as the box, as hexadecimal or as a ROM pointer.
        {"1100",
         {"Pallet Town (bank 0, map 0)", "Sign 1|(7, 8)|0x001100", "Bank 0, Map 1",
          "Person 1|(1, 1)|0x001100"}},
        {"0x08001100",
         {"Pallet Town (bank 0, map 0)", "Sign 1|(7, 8)|0x001100", "Bank 0, Map 1",
          "Person 1|(1, 1)|0x001100"}},
        // A map shows whole, found by its number or its name; an event's text
        // shows that event.
        {"map 1", {"Bank 0, Map 1", "Person 1|(1, 1)|0x001100"}},
        {"pallet",
         {"Pallet Town (bank 0, map 0)", "Map script 1 [4: 0x4010 = 1]||0x001000",
          "Person 1|(5, 6)|0x001000", "Person 2|(-2, 3)|-", "Trigger 1|(1, 2)|-",
          "Sign 1|(7, 8)|0x001100"}},
        {"trigger", {"Pallet Town (bank 0, map 0)", "Trigger 1|(1, 2)|-"}},
        {"nothing like it", {}},
    };
    for (const Case& c : cases) {
      Window()->txtFilter()->setText(QString::fromLatin1(c.filter));
      QCOMPARE(ShownRows(Tree()), c.rows);
    }
  }

  // Enter or a double click on a bank or a map opens or closes it, once, and
  // decompiles nothing.
  void enterAndDoubleClickOpenABankOrAMapOnce() {
    OpenByKey();
    QTreeWidgetItem* bank = Tree()->topLevelItem(0);
    Tree()->setFocus();
    Tree()->setCurrentItem(bank);
    QTest::keyClick(Tree(), Qt::Key_Return);
    QVERIFY(bank->isExpanded());
    QTreeWidgetItem* map = bank->child(1);
    Tree()->setCurrentItem(map);
    QTest::keyClick(Tree(), Qt::Key_Return);
    QVERIFY(map->isExpanded());
    QTest::keyClick(Tree(), Qt::Key_Return);
    QVERIFY(!map->isExpanded());
    const QPoint at = Tree()->visualItemRect(map).center();
    QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(Tree()->viewport(), Qt::LeftButton, {}, at);
    QVERIFY(map->isExpanded());
    QCOMPARE(f_.Doc()->Model()->Text(), QString());
  }

  void decompilesByEnterAndDoubleClickAskingAboutEdits() {
    OpenByKey();
    MakeDirty();
    Tree()->topLevelItem(0)->setExpanded(true);
    Tree()->topLevelItem(0)->child(0)->setExpanded(true);
    Tree()->topLevelItem(0)->child(1)->setExpanded(true);

    // Cancel keeps the draft.
    Window()->activateWindow();
    Tree()->setFocus();
    Tree()->setCurrentItem(EventItem(0, 1));
    {
      DialogDriver driver;
      driver.Then(DialogDriver::Click(QMessageBox::Cancel));
      QTest::keyClick(Tree(), Qt::Key_Return);
      QCOMPARE(driver.Pending(), 0);
    }
    QCOMPARE(f_.Doc()->Model()->Text(), QStringLiteral("draft"));

    // No: the script replaces the draft, and the events it places are named.
    {
      DialogDriver driver;
      driver.Then(DialogDriver::Click(QMessageBox::No));
      QTest::keyClick(Tree(), Qt::Key_Return);
      QCOMPARE(driver.Pending(), 0);
    }
    QCOMPARE(f_.Doc()->txtOffset()->text(), QStringLiteral("001000"));
    QVERIFY2(f_.Doc()->Model()->Text().contains(QStringLiteral("0x1000")), qPrintable(f_.Doc()->Model()->Text()));
    QCOMPARE(Window()->lblUsedBy()->text(),
             QStringLiteral("Used by this document: Map script 1 [4: 0x4010 = 1] of Pallet Town "
                            "(bank 0, map 0); Person 1 of Pallet Town (bank 0, map 0)"));
    QVERIFY(EventItem(0, 1)->font(0).bold());
    QVERIFY(!EventItem(0, 4)->font(0).bold());

    // A double click on the second map's person: its script, no question asked
    // for an unchanged document.
    QTreeWidgetItem* other = EventItem(1, 0);
    Tree()->scrollToItem(other);
    const QPoint at = Tree()->visualItemRect(other).center();
    // A double click comes after the press of its first click.
    QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(Tree()->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(f_.Doc()->txtOffset()->text(), QStringLiteral("001100"));
    QVERIFY(f_.Doc()->Model()->Text().contains(QStringLiteral("0x1100")));
    QVERIFY(EventItem(1, 0)->font(0).bold());
    QVERIFY(EventItem(0, 4)->font(0).bold());
    QVERIFY(!EventItem(0, 1)->font(0).bold());

    // An event without a script does nothing.
    Tree()->setCurrentItem(EventItem(0, 2));
    QTest::keyClick(Tree(), Qt::Key_Return);
    QCOMPARE(f_.Doc()->txtOffset()->text(), QStringLiteral("001100"));
  }

  void followsTheDocumentAndReadsAgainAfterACompile() {
    OpenByKey();
    // The script slot: no ROM, nothing listed.
    f_.Doc()->Model()->SetFileIndex(ScriptDocument::kScriptSlot);
    QVERIFY(!f_.A(menu::kMapEvents)->isEnabled());
    QVERIFY(!Window()->isEnabled());
    QCOMPARE(Tree()->topLevelItemCount(), 0);
    f_.Doc()->Model()->SetFileIndex(ScriptDocument::kRomSlot);
    QVERIFY(Window()->isEnabled());
    QCOMPARE(Tree()->topLevelItemCount(), 1);

    // The person's script field changed on disk is shown after a compile.
    const std::uint32_t field = Window()->Model().Tables()->maps[0].events[1].field;
    QByteArray bytes = WindowFixture::ReadAll(rom_);
    const std::uint32_t pointer = Ptr(kOther);
    for (int i = 0; i < 4; ++i) bytes[field + i] = static_cast<char>(pointer >> (8 * i));
    WindowFixture::WriteAll(rom_, bytes);
    QCOMPARE(EventItem(0, 1)->text(2), QStringLiteral("0x001000"));
    f_.Doc()->txtCode()->setPlainText(QStringLiteral("#org 0x7800\nend"));
    QVERIFY(f_.window->DocCommands()->Compile(f_.Doc(), false));
    QCOMPARE(EventItem(0, 1)->text(2), QStringLiteral("0x001100"));
    QCOMPARE(Window()->lblUsedBy()->isVisible(), false);

    // A ROM without map tables says so.
    const QString blank = f_.Path(QStringLiteral("blank.gba"));
    testing::RomBuilder(0x8000).Game("BPR").WriteTo(blank.toStdString());
    QVERIFY(f_.window->LoadNewDoc(true, blank, false));
    QCOMPARE(Tree()->topLevelItemCount(), 0);
    QCOMPARE(Window()->lblStatus()->text(), QStringLiteral("No map table was found in this ROM."));
  }

  void setScriptWritesFourBytesAfterShowingBothPointers() {
    OpenByKey();
    const QByteArray before = WindowFixture::ReadAll(rom_);
    const std::uint32_t field = Window()->Model().Tables()->maps[0].events[1].field;
    // A label of the last compile names the new script.
    f_.Doc()->txtCode()->setPlainText(QStringLiteral("#dynamic 0x7800\n#org @fresh\nend"));
    QVERIFY(f_.window->DocCommands()->Compile(f_.Doc(), false));
    const QByteArray compiled = WindowFixture::ReadAll(rom_);
    QCOMPARE(compiled.at(0x7800), char(0x02));

    // The clone holds no script: nothing to set.
    Tree()->setCurrentItem(EventItem(0, 2));
    QVERIFY(!Window()->cmdSetScript()->isEnabled());
    Tree()->setCurrentItem(EventItem(0, 1));
    QVERIFY(Window()->cmdSetScript()->isEnabled());

    const auto answer = [](const QString& text) {
      return [text](QWidget* dialog) {
        auto* input = qobject_cast<QInputDialog*>(dialog);
        QVERIFY(input);
        input->setTextValue(text);
        input->accept();
      };
    };
    {
      // Neither an offset nor a label: told, nothing written.
      DialogDriver driver;
      driver.Then(answer(QStringLiteral("@nosuch")));
      driver.Then(DialogDriver::Click(QMessageBox::Ok));
      Window()->cmdSetScript()->click();
      QCOMPARE(driver.Pending(), 0);
      QCOMPARE(driver.Seen().back(),
               QStringLiteral("This is neither an offset nor a label of the last compile."));
    }
    {
      // Declined after seeing both pointers: nothing written.
      DialogDriver driver;
      driver.Then(answer(QStringLiteral("@fresh")));
      driver.Then(DialogDriver::Click(QMessageBox::No));
      Window()->cmdSetScript()->click();
      QCOMPARE(driver.Pending(), 0);
      QCOMPARE(driver.Seen().back(),
               QStringLiteral("Old pointer: 0x08001000\nNew pointer: 0x08007800"));
    }
    QCOMPARE(WindowFixture::ReadAll(rom_), compiled);
    {
      DialogDriver driver;
      driver.Then(answer(QStringLiteral("fresh")));
      driver.Then(DialogDriver::Click(QMessageBox::Yes));
      Window()->cmdSetScript()->click();
      QCOMPARE(driver.Pending(), 0);
    }
    QByteArray expected = compiled;
    const std::uint32_t pointer = Ptr(0x7800);
    for (int i = 0; i < 4; ++i) expected[field + i] = static_cast<char>(pointer >> (8 * i));
    QCOMPARE(WindowFixture::ReadAll(rom_), expected);
    QCOMPARE(EventItem(0, 1)->text(2), QStringLiteral("0x007800"));
    QVERIFY(before != compiled);
  }

  void statusNamesTheEventsPointingAtAnOrgLine() {
    QVERIFY(f_.window->LoadNewDoc(false, rom_, false));
    f_.Doc()->txtCode()->setPlainText(QStringLiteral("#org 0x1100\nend\n#org 0x1200\nend"));
    QTextCursor cursor = f_.Doc()->txtCode()->textCursor();
    cursor.movePosition(QTextCursor::End);
    f_.Doc()->txtCode()->setTextCursor(cursor);
    cursor.movePosition(QTextCursor::Start);
    f_.Doc()->txtCode()->setTextCursor(cursor);
    QCOMPARE(f_.window->Status()->Panel(1)->accessibleName(),
             QStringLiteral("Pointed to by: Sign 1 of Pallet Town (bank 0, map 0); "
                            "Person 1 (bank 0, map 1)"));
    // An offset no event uses leaves the status as it was.
    f_.window->Status()->ShowMessage(QStringLiteral("kept"));
    cursor.movePosition(QTextCursor::NextBlock);
    cursor.movePosition(QTextCursor::NextBlock);
    f_.Doc()->txtCode()->setTextCursor(cursor);
    QCOMPARE(f_.window->Status()->Panel(1)->accessibleName(), QStringLiteral("kept"));
  }
};

KORVEX_TOOLS_TEST(MapEventsTest, "map_events")

}  // namespace
}  // namespace korvex

#include "map_events_test.moc"
