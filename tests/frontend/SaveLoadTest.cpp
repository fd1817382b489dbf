// The in-game menu and the save, overwrite, load and end-game windows, through their controls, in
// a game started from the menu; saved files in a temporary working directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>

#include "../platform/FullDisk.h"
#include "BoardTestUtil.h"
#include "GameTestUtil.h"
#include "core/CComboMap.h"
#include "frontend/CCapturedWindow.h"
#include "frontend/CChessBoardWindow.h"
#include "frontend/CEndGameWindow.h"
#include "frontend/CGUISlider.h"
#include "frontend/CGUITextItem.h"
#include "frontend/CGameMenuWindow.h"
#include "frontend/CGameStatusWindow.h"
#include "frontend/CLoadGameWindow.h"
#include "frontend/CNewGameWindow.h"
#include "frontend/COverwriteWindow.h"
#include "frontend/CSaveGameWindow.h"
#include "frontend/CGUIBorder.h"
#include "gui/CGUILabel.h"
#include "gui/CMessageEngine.h"
#include "platform/PathResolver.h"
#include "platform/win32/IniFile.h"
#include "platform/mixer/Mixer.h"
#include "platform/win32/VirtualKeys.h"
#include "script/CScriptSystem.h"

namespace {

namespace fs = std::filesystem;

// Every test drives the windows that GameTest sets up, and saves land in "Saved Games" under the
// working directory. The helpers build on each other: StartGame gives a board, Play fills the move
// record, and OpenMenu leads to the save and load lists, which SaveAs and LoadSlot then work. An
// ASSERT that fails inside a helper leaves that helper but not the test that called it, so the
// first failure reported is the one to read.
class SaveLoadTest : public GameTest {
 protected:
  // The base set-up has to come first, because the combos are added to the scene it makes. The two
  // board scripts must exist before a test starts a level in "sands" or "ruin"; the tests below
  // find that arena 3 is "ruin".
  void SetUp() override {
    GameTest::SetUp();
    AddDefaultCombos(*scene->GetCombos());
    WriteBoardScript("sands");
    WriteBoardScript("ruin");
  }
  CGameMenuWindow* Menu() { return gui->FindWindow<CGameMenuWindow>("GameMenu"); }
  CSaveGameWindow* Save() { return gui->FindWindow<CSaveGameWindow>("SaveGame"); }
  CLoadGameWindow* Load() { return gui->FindWindow<CLoadGameWindow>("LoadGame"); }
  // A new game in the arena, from the menu, in the mode.
  void StartGame(int arena, ChessGameMode mode) {
    // StartLevel merely begins the start, so frames are run until IsStarting turns false, with 200
    // frames as the limit. The board is asked for after that wait, and one more frame runs before
    // the caller goes on.
    CNewGameWindow* window = gui->FindWindow<CNewGameWindow>("NewGame");
    ASSERT_TRUE(window->StartLevel(scene.get(), arena, mode, 0));
    ASSERT_TRUE(FramesUntil([&] { return !window->IsStarting(); }, 200));
    ASSERT_NE(LevelBoard(), nullptr);
    Frame();
  }
  // The moves played on the board as received ones are, each to its rest.
  void Play(const std::vector<const char*>& moves) {
    // A move text is parsed as a legal move of the game as it stands, so the list must be in
    // playing order and fit the moves already made. The parsed move gives the square to find the
    // figure on, while MoveFigure receives the text itself. The figure scripts are played out
    // before the next text is parsed.
    CChessBoard* board = LevelBoard();
    for (const char* text : moves) {
      chess::MoveEntry move;
      ASSERT_TRUE(CChessRecord::ParseLegalMove(text, move)) << text;
      int fromFile, fromRank, toFile, toRank;
      CChessBoard::DecodeMove(move, fromFile, fromRank, toFile, toRank);
      ASSERT_TRUE(board->MoveFigure(board->GetFigureAt(fromFile, fromRank), text)) << text;
      PlayFigureScripts(*board);
      Frame();
    }
  }
  void OpenMenu() {
    ReleaseEscape();
    Frame();
    ASSERT_TRUE(Shown("GameMenu"));
  }
  // This feeds one given item directly and first empties it with backspaces, so it does not depend
  // on which control has the keyboard. It also hides GameTest::Type, which is why tests that want
  // the other one name it in full.
  void Type(CGUITextItem* item, const std::string& text) {
    while (!item->GetText().empty()) item->OnKeyDown(VK_BACK, 1, 0, false);
    for (char c : text) item->OnChar(c, 1);
  }
  // The slot window's button the player sees at that place of its row (0 Save or Load, 1 Cancel),
  // clicked: a slot may carry the button's caption as its text.
  void ClickButton(CGUIWindow* window, size_t index) {
    Frame();
    // The button row is taken to be the window's last child; a control appended after it would
    // break this helper. The click goes to the middle of the button by coordinates, so neither its
    // caption nor its name is used.
    auto* row = dynamic_cast<CGUIWindow*>(window->children.back());
    ASSERT_TRUE(row && row->children.size() > index);
    CGUIObject* button = row->children[index];
    Click(button->x + button->width / 2, button->y + button->height / 2);
    Frame();
  }
  // Save Game in the in-game menu, the name typed into the new slot, Save.
  void SaveAs(const std::string& name) {
    OpenMenu();
    ClickOn("GameMenu", "Save Game");
    ASSERT_TRUE(Shown("SaveGame"));
    // The new slot is the last child of the list and must already be in editing when the window
    // opens. SaveAs stops at the click on Save: if the name is already taken, the overwrite
    // question is left open for the test to answer.
    auto slots = Save()->slots->children;
    auto* fresh = dynamic_cast<CGUITextItem*>(slots.back());
    ASSERT_TRUE(fresh->editing);
    Type(fresh, name);
    ClickButton(Save(), 0);
  }
  // Compares the text shown in the slot, not the object's name, and skips children that are not
  // text items. The first match wins, and null means that no slot shows the name, so callers check
  // it before they click.
  static CGUITextItem* SlotNamed(CGUIWindow* list, const std::string& name) {
    for (CGUIObject* child : list->children)
      if (auto* slot = dynamic_cast<CGUITextItem*>(child); slot && slot->GetText() == name) return slot;
    return nullptr;
  }
  // The slot clicked where the list shows it, scrolled into view first.
  void LoadSlot(const std::string& name) {
    CGUIBorder* list = Load()->slots;
    CGUIObject* slot = SlotNamed(list, name);
    ASSERT_NE(slot, nullptr) << name;
    // The thumb is tried at the top and then at the bottom, with a frame each time so that the
    // slot's position follows. With a list 150 high and rows about 21 apart, one view holds six or
    // seven rows, so the two ends cover roughly a dozen. In a much longer list a middle row would
    // be in neither view and the click would miss it.
    for (int32_t thumb : {list->y, list->y + list->height}) {
      list->scrollThumb.SetPos(list->scrollThumb.x, thumb);
      Frame();
      if (slot->y >= list->y && slot->y + slot->height <= list->y + list->height) break;
    }
    Click(slot->x + 5, slot->y + 5);
    Frame();
    ClickButton(Load(), 0);
  }
  // Without a message window this gives an empty text, so a comparison fails with a readable
  // difference instead of a null access.
  std::string LastMessage() {
    auto* engine = gui->FindWindow<CMessageEngine>("MessageEngine");
    return engine ? engine->text : "";
  }
  // Binary mode keeps the line ends as they are on disk. A file that cannot be opened reads as an
  // empty string, so a test that needs the file to exist has to check for some of its content.
  static std::string ScratchRead(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::vector<std::string> SavedFiles() {
    std::vector<std::string> names;
    // The folder may not exist before the first save, and iterating over a missing folder would
    // throw.
    if (!fs::exists("Saved Games")) return names;
    for (const auto& entry : fs::directory_iterator("Saved Games")) names.push_back(entry.path().filename().string());
    // The directory's order is unspecified, so the names are sorted to be comparable. The order is
    // by character value: "New Saved Game.pgn" comes before "desert1.pgn", as capitals sort first.
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(SaveLoadTest, ASavedGameLoadsBackWithItsPositionModeDifficultyAndClocks) {
  // Three games hold the moves that change more than one figure's square: castling, a capture en
  // passant and a promotion with capture. The fourth is saved while the computer has to answer,
  // and the last has a difficulty that falls between two positions of the slider.
  const struct {
    const char* name;
    ChessGameMode mode;
    std::vector<const char*> moves;
    float difficulty;
  } games[] = {
      {"castling", kModeTwoPlayers, {"e4", "e5", "Nf3", "Nc6", "Bc4", "Bc5", "O-O"}, 0.25f},
      {"en passant", kModeTwoPlayers, {"e4", "a6", "e5", "d5", "exd6"}, 1.0f},
      {"promotion", kModeTwoPlayers, {"h4", "g5", "hxg5", "h6", "gxh6", "Bg7", "hxg7", "Nf6", "gxh8=Q"}, 0.5f},
      {"computer to move", kModePlayerWhite, {"d4"}, 1.0f},
      {"between two pixels", kModeTwoPlayers, {"e4"}, 0.12f},
  };
  for (const auto& g : games) {
    SCOPED_TRACE(g.name);
    StartGame(3, g.mode);
    CChessRecord::SetDifficulty(0);  // the longest think: the save comes before the answer
    Play(g.moves);
    Menu()->SetDifficulty(g.difficulty);
    // The clocks are set after the moves, so that what Play took does not count. White's half
    // second shows that the save drops the fraction: 75.5 comes back as 75, where rounding would
    // give 76.
    gui->FindWindow<CGameStatusWindow>("Game Status")->whiteTime = 75.5f;
    gui->FindWindow<CGameStatusWindow>("Game Status")->blackTime = 80.0f;
    const std::vector<std::string> moves = CChessRecord::GetMoves();
    SaveAs(g.name);
    EXPECT_FALSE(scene->IsPaused()) << "the game goes on after the save";
    ASSERT_TRUE(fs::exists(std::string("Saved Games/") + g.name + ".pgn"));

    // Another game, then the load from the main menu.
    game->ReturnToMainMenu(scene.get());
    Frame();
    ClickOn("MainMenu", "LOAD GAME");
    ASSERT_TRUE(Shown("LoadGame"));
    LoadSlot(g.name);
    // The click on Load only begins the load; level, moves and clocks are compared once the start
    // is over.
    ASSERT_TRUE(FramesUntil([&] { return !Load()->IsStarting(); }, 200));
    Frame();
    CChessBoard* board = LevelBoard();
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(scene->GetLevel()->GetName(), "ruin");
    EXPECT_EQ(CChessRecord::GetMoves(), moves);
    EXPECT_EQ(board->GetGameMode(), g.mode);
    EXPECT_EQ(board->IsWhiteTurn(), moves.size() % 2 == 0);
    EXPECT_NEAR(Menu()->GetDifficulty(), g.difficulty, 0.01f);
    // The noise falls in whole steps as the difficulty rises. For 0.12 it is 9 - 1.08 = 7.92, cut
    // to 7, so 7000; for 0.25 it is 6.75, so 6000; for 1.0 it is 0. The added 1e-4 keeps a result
    // that should be whole from being cut to the number below through float rounding.
    EXPECT_EQ(CChessRecord::GetStrength().evalNoise, 1000 * static_cast<int>(std::trunc(9 - 9 * g.difficulty + 1e-4f)));
    auto* status = gui->FindWindow<CGameStatusWindow>("Game Status");
    // Saved in whole seconds; the clock of the side to move has run for the frames since the load.
    const bool whiteToMove = moves.size() % 2 == 0;
    // The clock at rest is compared exactly, the running one within half a second. All five games
    // have an odd number of moves, so here Black is to move: White's clock must read 75 and
    // Black's must lie from 80 up to 80.5.
    EXPECT_EQ(whiteToMove ? status->blackTime : status->whiteTime, whiteToMove ? 80.0f : 75.0f);
    const float running = whiteToMove ? status->whiteTime : status->blackTime, saved = whiteToMove ? 75.0f : 80.0f;
    EXPECT_GE(running, saved);
    EXPECT_LT(running, saved + 0.5f);
    if (g.mode == kModePlayerWhite) {
      // One move was loaded, so a second in the record is the computer's. The wait has a time
      // limit instead of a frame count because the answer takes real thinking time.
      EXPECT_TRUE(WaitUntil([&] { return CChessRecord::GetMoves().size() == 2; }, 30.0)) << "the computer answers";
    }
    // The next round starts from the main menu again, as the first one did.
    game->ReturnToMainMenu(scene.get());
    Frame();
  }
}

TEST_F(SaveLoadTest, TheSaveListShowsTheGamesAndANewSlotAndAnOverwriteAsksFirst) {
  StartGame(0, kModeTwoPlayers);
  Play({"e4"});
  SaveAs("a");
  SaveAs("b.c");
  OpenMenu();
  ClickOn("GameMenu", "Save Game");
  std::vector<std::string> shown;
  for (CGUIObject* slot : Save()->slots->children) shown.push_back(slot->name);
  // The part after the dot in "b.c" must survive: only ".pgn" is taken off for the slot. The entry
  // for a new game stands after the saved ones, which SaveAs relies on.
  EXPECT_EQ(shown, (std::vector<std::string>{"a", "b.c", "New Saved Game"}));
  CGUITextItem* a = SlotNamed(Save()->slots, "a");
  Click(a->x + 5, a->y + 5);
  Frame();
  ClickOn("SaveGame", "Save");
  auto* overwrite = gui->FindWindow<COverwriteWindow>("Overwrite");
  ASSERT_NE(overwrite, nullptr);
  EXPECT_TRUE(overwrite->visible);
  EXPECT_EQ(overwrite->promptLabel->text, "Would you like to overwrite existing game  'a' ?");
  ClickOn("Overwrite", "Cancel");
  EXPECT_TRUE(Shown("SaveGame"));
  // Cancel goes back one window, to the list, and not to the game. The slot stays chosen, so the
  // next click on Save asks about "a" again without another click on it.
  EXPECT_TRUE(scene->IsPaused());
  ClickOn("SaveGame", "Save");
  ClickOn("Overwrite", "Yes");
  EXPECT_FALSE(scene->IsPaused());
  EXPECT_EQ(SavedFiles(), (std::vector<std::string>{"a.pgn", "b.c.pgn"})) << "one file, and no leftovers";
}

// A full disk: the save over an earlier one and a new save both fail whole, say so, and leave
// the earlier file as it was and nothing new in the folder.
TEST_F(SaveLoadTest, ASaveOnAFullDiskKeepsTheEarlierOneAndSaysSo) {
  StartGame(0, kModeTwoPlayers);
  Play({"e4"});
  SaveAs("early1");
  const std::string earlier = ScratchRead("Saved Games/early1.pgn");
  // This proves that the first save was read and holds one move. As e5 is played afterwards, a
  // save that did get through would change the text, and the comparison below would notice.
  ASSERT_NE(earlier.find("1. e4 *"), std::string::npos);
  Play({"e5"});
  for (const bool over : {true, false}) {
    SCOPED_TRACE(over ? "over early1" : "a new save");
    OpenMenu();
    ClickOn("GameMenu", "Save Game");
    {
      // The object lives in its own block, so it is destroyed before the files are read and the
      // windows closed. IsFull is asserted first, since otherwise the saves could succeed and the
      // test would prove nothing.
      FullDisk full;
      ASSERT_TRUE(full.IsFull());
      if (over) {
        CGUITextItem* slot = SlotNamed(Save()->slots, "early1");
        ASSERT_NE(slot, nullptr);
        Click(slot->x + 5, slot->y + 5);
        Frame();
        ClickOn("SaveGame", "Save");
        ClickOn("Overwrite", "Yes");
      } else {
        // The base class's Type is named in full because the fixture's own one, with other
        // parameters, hides it. No slot is clicked first: the new slot is in editing from the
        // moment the list opens.
        GameTest::Type("late");
        ClickButton(Save(), 0);
      }
    }
    EXPECT_EQ(LastMessage(), "The game could not be saved.");
    EXPECT_TRUE(Shown("SaveGame")) << "kept open to try again";
    EXPECT_EQ(ScratchRead("Saved Games/early1.pgn"), earlier);
    EXPECT_EQ(SavedFiles(), std::vector<std::string>{"early1.pgn"});
    // The failed save left the list open over the menu, so both are closed here; the next round
    // opens the menu from the running game.
    ClickOn("SaveGame", "Cancel");
    ClickOn("GameMenu", "Continue");
  }
}

// The new slot's name is offered, not kept: the first key typed replaces it, and a save with
// nothing typed takes it as it stands. A saved game's own name, clicked, is typed on.
TEST_F(SaveLoadTest, TheFirstKeyTypedIntoTheNewSlotReplacesItsName) {
  StartGame(0, kModeTwoPlayers);
  Play({"e4"});
  // The order matters: the third case clicks the file that the first one made. Typing "b" there
  // gives "desert1b", a new name, so no overwrite question comes up and "desert1.pgn" stays.
  const struct {
    const char* slot;
    const char* typed;
    const char* file;
  } cases[] = {{"New Saved Game", "desert1", "desert1.pgn"},
               {"New Saved Game", "", "New Saved Game.pgn"},
               {"desert1", "b", "desert1b.pgn"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    OpenMenu();
    ClickOn("GameMenu", "Save Game");
    ASSERT_TRUE(Shown("SaveGame"));
    CGUITextItem* slot = SlotNamed(Save()->slots, c.slot);
    ASSERT_NE(slot, nullptr);
    // The new slot is already in editing and must not be clicked, since the case is about the
    // state in which it is offered. A saved game's slot has to be clicked before it takes keys.
    if (!slot->editing) Click(slot->x + 5, slot->y + 5);
    GameTest::Type(c.typed);
    ClickButton(Save(), 0);
    EXPECT_FALSE(Shown("SaveGame"));
    EXPECT_TRUE(fs::exists(std::string("Saved Games/") + c.file));
  }
  EXPECT_EQ(SavedFiles(), (std::vector<std::string>{"New Saved Game.pgn", "desert1.pgn", "desert1b.pgn"}));
}

TEST_F(SaveLoadTest, ANameThatIsNoPlainFileNameIsRefusedAndNothingIsWrittenElsewhere) {
  StartGame(0, kModeTwoPlayers);
  Play({"e4", "e5"});
  // These names go to the check itself and make no files. They cover both path separators, a name
  // of nothing but a space and a dot, a wildcard, too great a length and a space at the end.
  for (const std::string& name : {std::string("../x"), std::string("a/b"), std::string("..\\x"), std::string(" ."),
                                  std::string("con?"), std::string(300, 'n'), std::string("trailing ")}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(IsPlainFileName(name));
  }
  EXPECT_TRUE(IsPlainFileName("my game.1"));
  EXPECT_FALSE(IsPlainFileName(""));
  SaveAs("a/b");
  EXPECT_TRUE(Shown("SaveGame")) << "kept open for another name";
  EXPECT_EQ(LastMessage(), "Invalid name");
  EXPECT_TRUE(SavedFiles().empty());
  // Had "a/b" been used as a path, a folder "a" could have appeared beside "Saved Games", so its
  // absence is checked as well as the empty list of saves.
  EXPECT_FALSE(fs::exists("x.pgn") || fs::exists("../x.pgn") || fs::exists("a"));
  ClickOn("SaveGame", "Cancel");
  ClickOn("GameMenu", "Continue");
  // Typed text is bounded by the field: a name of 300 letters cannot be typed.
  SaveAs(std::string(300, 'n'));
  EXPECT_FALSE(Shown("SaveGame"));
  ASSERT_EQ(SavedFiles().size(), 1u);
  // The limit counts the extension: fewer than 40 characters with ".pgn" leaves fewer than 36 for
  // the name.
  EXPECT_LT(SavedFiles()[0].size(), 40u);
}

TEST_F(SaveLoadTest, AGameWithoutMovesIsNotSavedAndSaysSo) {
  StartGame(0, kModeTwoPlayers);
  SaveAs("nothing");
  EXPECT_EQ(LastMessage(), "Nothing to save yet.");
  EXPECT_TRUE(SavedFiles().empty());
  // Unlike a refused name, which keeps the list open, a game with nothing to save goes straight
  // on.
  EXPECT_FALSE(scene->IsPaused());
}

TEST_F(SaveLoadTest, ADamagedSavedGameIsRefusedAndTheGameThatRunsGoesOn) {
  const std::string good = "[Arena \"sands\"]\n[Mode \"2\"]\n[Difficulty \"0.50\"]\n[WhiteTime \"3\"]\n"
                           "[DarkTime \"4\"]\n\n1. e4 e5 2. Nf3 *\n";
  const char* const arena = "its arena is none of the game's";
  const char* const mode = "its mode is none a saved game can have";
  const char* const moves = "its moves are not a whole legal game";
  const char* const clocks = "its clocks are out of range";
  // Each text has one thing wrong, and its reason must match the end of the logged line word for
  // word. In "illegal move" Black's e4 cannot be played after White's. In "cut between move lines"
  // all four moves are legal, so nothing but the missing "*" after a header with a Result tag
  // gives the cut away.
  const struct {
    const char* name;
    std::string text;
    const char* reason;
  } files[] = {
      {"bad arena", "[Arena \"nowhere\"]\n[Mode \"2\"]\n\n1. e4 *\n", arena},
      {"path in arena", "[Arena \"..\\\\..\\\\x\"]\n[Mode \"2\"]\n\n1. e4 *\n", arena},
      {"no arena", "[Mode \"2\"]\n\n1. e4 *\n", arena},
      {"network mode", "[Arena \"sands\"]\n[Mode \"4\"]\n\n1. e4 *\n", mode},
      {"mode seven", "[Arena \"sands\"]\n[Mode \"7\"]\n\n1. e4 *\n", mode},
      {"cut move text", "[Arena \"sands\"]\n[Mode \"2\"]\n\n1. e4 e5 2. Nf", moves},
      {"illegal move", "[Arena \"sands\"]\n[Mode \"2\"]\n\n1. e4 e4 *\n", moves},
      {"huge clock", "[Arena \"sands\"]\n[Mode \"2\"]\n[WhiteTime \"99999999999\"]\n\n1. e4 *\n", clocks},
      {"negative clock", "[Arena \"sands\"]\n[Mode \"2\"]\n[DarkTime \"-5\"]\n\n1. e4 *\n", clocks},
      // Cut in half: inside a tag, and between two lines of moves of a file that promises its result.
      {"cut in a tag", "[Result \"*\"]\n[Arena \"sands\"]\n[Mode \"2\"]\n[Difficulty \"0.5",
       "the file cannot be read, or its header is cut"},
      {"cut between move lines", "[Result \"*\"]\n[Arena \"sands\"]\n[Mode \"2\"]\n\n1. e4 e5 2. Nf3 Nc6\n", moves},
  };
  for (const auto& f : files) WriteFile(std::string("Saved Games/") + f.name + ".pgn", f.text);
  WriteFile("Saved Games/good.pgn", good);
  // The running game differs from the files in both arena and moves, "ruin" with d4 d5 against
  // "sands" with e4, so a load that replaced any part of it would show.
  StartGame(3, kModeTwoPlayers);
  Play({"d4", "d5"});
  const std::vector<std::string> running = CChessRecord::GetMoves();
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    OpenMenu();
    ClickOn("GameMenu", "Load Game");
    LoadSlot(f.name);
    EXPECT_EQ(LastMessage(), "Could not load the saved game.");
    // A load does not take effect at once, so frames are run before the old game is checked;
    // otherwise one that had wrongly begun could pass unseen.
    Frames(60);
    EXPECT_EQ(scene->GetLevel()->GetName(), "ruin");
    EXPECT_EQ(CChessRecord::GetMoves(), running);
    // The count must be exactly one: the refusal is logged, with the file and the reason, and not
    // repeated in the 60 frames since.
    EXPECT_EQ(Count("Failed to read Saved Games\\" + std::string(f.name) + ".pgn: " + f.reason), 1);
    EXPECT_TRUE(Shown("LoadGame")) << "the list stays for another choice";
    ClickOn("LoadGame", "Cancel");
    EXPECT_TRUE(Shown("GameMenu")) << "back where it came from";
    ClickOn("GameMenu", "Continue");
  }
  // The intact file comes last and from the same session, which shows that eleven refusals leave
  // the load window able to load.
  OpenMenu();
  ClickOn("GameMenu", "Load Game");
  LoadSlot("good");
  ASSERT_TRUE(FramesUntil([&] { return !Load()->IsStarting(); }, 200));
  EXPECT_EQ(scene->GetLevel()->GetName(), "sands");
  EXPECT_EQ(CChessRecord::GetMoves(), (std::vector<std::string>{"e4", "e5", "Nf3"}));
}

// Files that a file manager or another system named: every slot listed opens the file of its
// name, and no name reaches beyond "Saved Games".
TEST_F(SaveLoadTest, EverySlotListedOpensTheFileOfItsNameAndNoneOutsideSavedGames) {
  const struct {
    // The bytes on disk are UTF-8, while the slot's text has one byte for each letter: C3 A9 on
    // disk is E9 in the slot. Some literals are split, as in "\x9C" "bung", because a hex escape
    // takes in every hex digit that follows, and the "b" would be read as part of it.
    const char* disk;  // before ".pgn"
    const char* slot;  // null: not listed
  } files[] = {
      {"\xC3\x9C" "bung", "\xDC" "bung"},
      {"\xE6\x97\xA5\xE6\x9C\xAC", nullptr},  // beyond the code page: "??" would stand for both
      {"\xE4\xB8\xAD\xE5\x9B\xBD", nullptr},
      {"\xC3\x83\xC2\xA9\xE6\x97\xA5", nullptr},
      {"caf\xC3\xA9", "caf\xE9"},
      {"caf\xE9", nullptr},  // Latin-1, beside its UTF-8 twin
      {"a\\b", nullptr},
      {"..\\..\\outside", nullptr},
      {"\\\xC3\x9C" "bung", nullptr},
      {"\\only-leading", nullptr},
      {"\xC3\xA9?", nullptr},  // a wildcard: the save could not write over it
      {" ", nullptr},
      {"A", "A"},
      {"a", "a"},
      {"z", "z"},
  };
  const std::string game = "[Arena \"sands\"]\n[Mode \"2\"]\n\n1. e4 e5 *\n";
  // Each file carries its own disk name in the Event tag, so the text read back tells which file a
  // slot really opened.
  auto text = [&](const std::string& disk) { return "[Event \"" + disk + "\"]\n" + game; };
  std::vector<std::string> expected;
  for (const auto& f : files) {
    WriteFile(fs::path("Saved Games") / (std::string(f.disk) + ".pgn"), text(f.disk));
    if (f.slot) expected.push_back(f.slot);
  }
  // Both "z.pgn" and "z.PGN" are on disk, but a single "z" is expected in the list. The names "A"
  // and "a" are two files with a slot each, so the test needs a file system that tells capitals
  // apart.
  WriteFile("Saved Games/z.PGN", text("z.PGN"));  // its slot would open z.pgn
  WriteFile("outside.pgn", game);
  ClickOn("MainMenu", "LOAD GAME");
  std::vector<std::string> listed;
  for (CGUIObject* child : Load()->slots->children) listed.push_back(dynamic_cast<CGUITextItem*>(child)->GetText());
  std::sort(listed.begin(), listed.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(listed, expected);
  for (const auto& f : files) {
    if (!f.slot) continue;
    // The path is built from the slot's text by the window's own function, then read directly, so
    // the way from name to file is tested without starting a game.
    std::ifstream in(ResolvePath(CSlotListWindow::SavedGamePath(f.slot)), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text(f.disk)) << f.slot;
  }

  // No slot shows these names, so LoadGame is called directly. "outside.pgn" exists and holds a
  // playable game, which means that the refusal must come from the name and not from a missing or
  // damaged file.
  for (const char* name : {"..\\outside", "../outside"}) {
    EXPECT_FALSE(Load()->LoadGame(scene.get(), name));
    EXPECT_EQ(Count("Failed to read Saved Games\\" + std::string(name) + ".pgn: its name is no plain file name"), 1);
  }
  LoadSlot("\xDC" "bung");
  ASSERT_TRUE(FramesUntil([&] { return !Load()->IsStarting(); }, 200));
  EXPECT_EQ(scene->GetLevel()->GetName(), "sands");
  EXPECT_EQ(CChessRecord::GetMoves(), (std::vector<std::string>{"e4", "e5"}));
}

TEST_F(SaveLoadTest, TheMenuOffersOnlyWhatTheGameAllowsAndFitsItsHeight) {
  StartGame(0, kModeTwoPlayers);
  const struct {
    ChessGameMode mode;
    bool save, load, hint;
  } cases[] = {{kModePlayerWhite, true, true, true}, {kModeBattle, false, true, false},
               {kModeTwoPlayers, true, true, false}, {kModePlayerBlack, true, true, true},
               {kModeNetwork, false, false, false}};
  int fullHeight = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    // The mode is changed on the running board instead of starting five games; the frame after it
    // runs before the menu is opened.
    LevelBoard()->SetGameModeOnly(c.mode);
    Frame();
    OpenMenu();
    EXPECT_EQ(Control("GameMenu", "Save Game")->visible, c.save);
    EXPECT_EQ(Control("GameMenu", "Load Game")->visible, c.load);
    EXPECT_EQ(Control("GameMenu", "Hint!")->visible, c.hint);
    EXPECT_EQ(Control("GameMenu", "DIFFICULTYWINDOW")->visible, c.hint);
    // The first case has to be the one with every control shown, as it gives the height that the
    // network case is measured against. There save, load, hint and difficulty are all hidden, and
    // the menu must be more than 60 lower.
    if (c.mode == kModePlayerWhite) fullHeight = Menu()->height;
    if (c.mode == kModeNetwork) {
      EXPECT_LT(Menu()->height, fullHeight - 3 * 20);
    }
    ClickOn("GameMenu", "Continue");
    EXPECT_FALSE(scene->IsPaused());
  }
}

// Under the paused scene the board is never idle, yet nothing moves: the menu shown again by a
// window it opened offers what it offered when it opened.
TEST_F(SaveLoadTest, TheMenuShownAgainAfterTheWindowItOpenedOffersTheSameControls) {
  StartGame(0, kModePlayerWhite);
  // The menu is opened on an idle board so that the hint is on offer to begin with; without the
  // wait the first check could fail for a reason that is not under test.
  ASSERT_TRUE(FramesUntil([&] { return LevelBoard()->IsIdle(scene.get()); }, 200));
  OpenMenu();
  ASSERT_TRUE(Control("GameMenu", "Hint!")->visible);
  const int32_t height = Menu()->height;
  const struct {
    const char* opens;
    const char* window;
    std::function<void()> back;
  } routes[] = {{"Save Game", "SaveGame", [&] { ClickOn(Save()->cancelButton); }},
                {"Load Game", "LoadGame", [&] { ClickOn(Load()->cancelButton); }},
                {"Main Menu", "EndGame", [&] { ClickOn("EndGame", "No"); }}};
  for (const auto& route : routes) {
    SCOPED_TRACE(route.opens);
    ClickOn("GameMenu", route.opens);
    ASSERT_TRUE(Shown(route.window));
    // Some frames pass under the paused scene, so that a menu which worked out its controls anew
    // from the board would have had the chance to drop the hint.
    Frames(3);
    route.back();
    ASSERT_TRUE(Shown("GameMenu"));
    EXPECT_TRUE(Control("GameMenu", "DIFFICULTYWINDOW")->visible);
    EXPECT_TRUE(Control("GameMenu", "Hint!")->visible);
    EXPECT_EQ(Menu()->height, height);
  }
}

// A load from the in-game menu waits a second on the old arena: its moves and clocks are gone.
TEST_F(SaveLoadTest, WhileAGameLoadsNothingOfTheGameBeforeIsShown) {
  StartGame(0, kModeTwoPlayers);
  Play({"e4"});
  SaveAs("short");
  Play({"e5", "Nf3", "Nc6"});
  auto* status = gui->FindWindow<CGameStatusWindow>("Game Status");
  auto* moves = dynamic_cast<CGUIWindow*>(status->FindByName("MOVESLIST"));
  status->whiteTime = 100.0f;
  status->blackTime = 200.0f;
  // Four moves make two rows, a white and a black move to each. The saved game has one move and so
  // one row, which tells the two apart after the load.
  ASSERT_EQ(moves->children.size(), 2u);
  OpenMenu();
  ClickOn("GameMenu", "Load Game");
  LoadSlot("short");
  // The loop below is meaningful only while the load is still under way, so that is asserted
  // first; its ten frames must fit into the wait.
  ASSERT_TRUE(Load()->IsStarting());
  for (int frame = 0; frame < 10; ++frame) {
    EXPECT_TRUE(moves->children.empty());
    EXPECT_EQ(status->whiteTime, 0.0f);
    EXPECT_EQ(status->blackTime, 0.0f);
    Frame();
  }
  ASSERT_TRUE(FramesUntil([&] { return !Load()->IsStarting(); }, 200));
  Frame();
  EXPECT_EQ(moves->children.size(), 1u) << "the loaded game's own";
}

TEST_F(SaveLoadTest, TheMenusSlidersApplyGammaDifficultyAndTheVolumesAtOnce) {
  StartGame(0, kModePlayerWhite);
  OpenMenu();
  auto* gamma = dynamic_cast<CGUISlider*>(Control("GameMenu", "GAMMA"));
  gamma->SetValue(0.75f);
  Frame();
  EXPECT_NEAR(Menu()->appliedGamma, 0.75f, 0.01f);
  dynamic_cast<CGUISlider*>(Control("GameMenu", "DIFFICULTY"))->SetValue(1.0f);
  dynamic_cast<CGUISlider*>(Control("GameMenu", "SOUNDVOLUME"))->SetValue(0.25f);
  dynamic_cast<CGUISlider*>(Control("GameMenu", "MUSICVOLUME"))->SetValue(0.0f);
  Frame();
  // The highest difficulty leaves no noise in the computer's judgement: 9 - 9 * 1.0 is 0.
  EXPECT_EQ(CChessRecord::GetStrength().evalNoise, 0);
  CScriptSystem* scripts = scene->GetScriptSystem();
  EXPECT_NEAR(scripts->GetGlobalNumber("SOUNDVOLUME"), 0.25f, 0.01f);
  EXPECT_FLOAT_EQ(scripts->GetGlobalNumber("MUSICVOLUME"), 0.0f);
  // The script variable alone would not prove that anything is heard, so the mixer's gain is read
  // as well.
  EXPECT_NEAR(mixer::SpeakerGain(), 0.25f, 0.01f) << "what the player hears follows the slider";
  EXPECT_NEAR(mixer::CDGain(), 0.0f, 0.01f);
}

TEST_F(SaveLoadTest, TheShowBoxesHideTheirWindowsAtOnceAndAreWrittenAtShutdown) {
  // The file starts with an empty section, so the values found in it afterwards were written by
  // the game, including those the test never touched.
  WriteFile("Config.ini", "[OPTIONS]\n");
  StartGame(0, kModeTwoPlayers);
  ASSERT_TRUE(Shown("ChessBoard"));
  OpenMenu();
  ClickOn("GameMenu", "SHOWBOARD");
  EXPECT_FALSE(Shown("ChessBoard"));
  EXPECT_FALSE(Menu()->IsBoardShown());
  gui->BroadcastSaveSettings(scene.get());
  const std::string written = ReadFile("Config.ini");
  EXPECT_NE(written.find("ShowBoard=false"), std::string::npos) << written;
  EXPECT_NE(written.find("ShowCaptured=true"), std::string::npos);
  EXPECT_NE(written.find("Gamma=0.50"), std::string::npos);
}

// The menu's toggles reach Config.ini when they change, not only when the game ends.
TEST_F(SaveLoadTest, TheMenusTogglesAreWrittenWhenTheyChange) {
  WriteFile("Config.ini", "[OPTIONS]\nFastMovement=false\nAutomaticCamera=true\n");
  scene->ReadSettingsFile("Config.ini");
  StartGame(0, kModeTwoPlayers);
  OpenMenu();
  ClickOn("GameMenu", "FASTMOVEMENT");
  ClickOn("GameMenu", "AUTOMATICCAMERA");
  Frame();
  // The whole file is compared: the two keys change in place, and a toggle adds no other setting.
  // No shutdown is broadcast before this, so the write came from the toggle itself.
  EXPECT_EQ(ReadFile("Config.ini"), "[OPTIONS]\nFastMovement=true\nAutomaticCamera=false\n");
  ClickOn("GameMenu", "FASTMOVEMENT");
  Frame();
  EXPECT_EQ(ReadFile("Config.ini"), "[OPTIONS]\nFastMovement=false\nAutomaticCamera=false\n");
}

// Another copy of the game in the folder changed the language and the name since this one
// started: this one's end writes only what it changed itself.
TEST_F(SaveLoadTest, TheGamesEndLeavesWhatAnotherCopyChanged) {
  WriteFile("Config.ini", "[OPTIONS]\nLanguage=Language\\Spanish.txt\nPlayerName=Ana\nShowBoard=true\n");
  scene->ReadSettingsFile("Config.ini");
  StartGame(0, kModeTwoPlayers);
  // The keys are written straight to the file after the scene has read it, so this game still
  // holds Spanish and Ana. If it wrote all it holds at the end, those would come back.
  WritePrivateProfileString("OPTIONS", "Language", "Language\\English.txt", "Config.ini");
  WritePrivateProfileString("OPTIONS", "PlayerName", "Luis", "Config.ini");
  OpenMenu();
  ClickOn("GameMenu", "SHOWBOARD");
  gui->BroadcastSaveSettings(scene.get());
  const std::string written = ReadFile("Config.ini");
  for (const char* line : {"Language=Language\\English.txt\n", "PlayerName=Luis\n", "ShowBoard=false\n"})
    EXPECT_NE(written.find(line), std::string::npos) << line << " in\n" << written;
}

// The player reads once that the settings could not be stored, however many writes fail.
TEST_F(SaveLoadTest, SettingsThatCannotBeStoredAreToldOnce) {
  WriteFile("Config.ini", "[OPTIONS]\nFastMovement=false\n");
  scene->ReadSettingsFile("Config.ini");
  StartGame(0, kModeTwoPlayers);
  OpenMenu();
  {
    FullDisk full;
    ASSERT_TRUE(full.IsFull());
    ClickOn("GameMenu", "FASTMOVEMENT");
    Frame();
    EXPECT_EQ(LastMessage(), "The settings could not be stored.");
    // Another text is put in the message window, so a second report of the failure would replace
    // it and be seen. Three more attempts to store follow: two toggles and the broadcast.
    ShowMessage(scene.get(), false, "another message", 5, 5, 5.0f, 2, 0xFFFFFFFF, 24, 40, 20);
    ClickOn("GameMenu", "FASTMOVEMENT");
    ClickOn("GameMenu", "SHOWBOARD");
    gui->BroadcastSaveSettings(scene.get());
    Frame();
    EXPECT_EQ(LastMessage(), "another message");
  }
  EXPECT_EQ(ReadFile("Config.ini"), "[OPTIONS]\nFastMovement=false\n");
}

TEST_F(SaveLoadTest, AHintForBlackAsksTheComputerForBlacksMove) {
  StartGame(0, kModePlayerBlack);
  // The computer's move is played on the figures once the turn has passed to Black.
  ASSERT_TRUE(WaitUntil([&] { return !LevelBoard()->IsWhiteTurn(); }, 30.0));
  PlayFigureScripts(*LevelBoard());
  Frames(3);
  OpenMenu();
  ASSERT_TRUE(Control("GameMenu", "Hint!")->visible);
  ClickOn("GameMenu", "Hint!");
  EXPECT_FALSE(scene->IsPaused());
  EXPECT_EQ(LastMessage(), "Thinking on hint...");
  // The move advised depends on the computer's search, so only the start of the message is
  // compared; rfind from position 0 matches nowhere but at the beginning.
  ASSERT_TRUE(WaitUntil([&] { return LastMessage().rfind("Hint: ", 0) == 0; }, 30.0));
  EXPECT_EQ(CChessRecord::GetMoves().size(), 1u) << "a hint plays nothing";
}

TEST_F(SaveLoadTest, AbandoningAGameAsksAndLeavesNoWindowOpen) {
  EXPECT_EQ(EndGameWidth("Quit to Main Menu ?"), 323);
  EXPECT_EQ(gui->FindWindow("EndGame")->width, 323);
  StartGame(0, kModeTwoPlayers);
  OpenMenu();
  ClickOn("GameMenu", "Main Menu");
  EXPECT_TRUE(Shown("EndGame"));
  EXPECT_TRUE(scene->IsPaused());
  ClickOn("EndGame", "No");
  EXPECT_TRUE(Shown("GameMenu"));
  ClickOn("GameMenu", "Main Menu");
  ClickOn("EndGame", "Yes");
  Frame();
  EXPECT_TRUE(Shown("MainMenu"));
  EXPECT_EQ(scene->GetLevel(), nullptr);
  // The windows named here may stay visible at the main menu; any other that is still shown
  // belongs to the game just left. A new window that is meant to stay must be added to this list.
  for (CGUIObject* window : gui->GetWindows()) {
    const std::string& name = window->name;
    if (name == "MainMenu" || name == "LOGO" || name == "DragTool" || name == "Fader" || name == "MessageEngine")
      continue;
    EXPECT_FALSE(window->visible) << name;
  }
}

TEST_F(SaveLoadTest, ALongListScrollsToItsEndAndLoadsFromTheMainMenuReturnThere) {
  // The files are empty and still expected in the list, so being listed does not depend on the
  // content. Counting from 10 gives two digits to each name, so that "game10" to "game21" also
  // sort by number.
  for (int i = 0; i < 12; ++i) WriteFile("Saved Games/game" + std::to_string(10 + i) + ".pgn", "");
  ClickOn("MainMenu", "LOAD GAME");
  CGUIBorder* list = Load()->slots;
  EXPECT_EQ(list->height, 150);
  EXPECT_TRUE(list->scrollBar);
  EXPECT_EQ(list->children.size(), 12u);
  Frame();
  CGUIObject* last = list->children.back();
  // Nothing has been scrolled yet: the list opens at its end, and the last of the 12 rows must lie
  // wholly inside it.
  EXPECT_LE(last->y + last->height, list->y + list->height) << "the end in view";
  ClickOn("LoadGame", "Cancel");
  EXPECT_TRUE(Shown("MainMenu"));
  // Many refills in a row show that the old rows are replaced; if each refill added its own, there
  // would be thousands.
  for (int i = 0; i < 1000; ++i) Load()->FillSlots(scene.get());
  EXPECT_EQ(list->children.size(), 12u) << "a refill keeps only its rows";
}

TEST_F(SaveLoadTest, GamesNamedAfterTheButtonsOrTheWindowsAreSavedListedAndLoaded) {
  // Each a caption of the slot windows' buttons or a window the game looks up by name.
  const std::vector<std::string> names = {"Save", "Cancel", "Load", "Overwrite", "Game Status"};
  StartGame(3, kModeTwoPlayers);
  Play({"e4", "e5"});
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    SaveAs(name);
    EXPECT_FALSE(Shown("SaveGame"));
    EXPECT_FALSE(scene->IsPaused());
  }
  std::vector<std::string> files;
  for (const std::string& name : names) files.push_back(name + ".pgn");
  std::sort(files.begin(), files.end());
  EXPECT_EQ(SavedFiles(), files);

  // SaveAs returns with the question open this time, because the file "Save.pgn" is there from the
  // loop above.
  SaveAs("Save");  // once more: asked first
  auto* overwrite = gui->FindWindow<COverwriteWindow>("Overwrite");
  ASSERT_NE(overwrite, nullptr);
  ASSERT_TRUE(overwrite->visible);
  ClickOn("Overwrite", "Yes");
  EXPECT_FALSE(scene->IsPaused());

  OpenMenu();
  ClickOn("GameMenu", "Save Game");
  // Cancel is clicked by its place, since a slot with the text "Cancel" is in the list at the same
  // time.
  ClickButton(Save(), 1);
  EXPECT_FALSE(Shown("SaveGame")) << "Cancel closes the list";
  EXPECT_TRUE(Shown("GameMenu"));
  ClickOn("GameMenu", "Continue");

  // A third move makes the running game differ from the saved two, so going back to e4 e5 proves
  // the load. It is played again at the end of each round for the same reason.
  Play({"Nf3"});
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    OpenMenu();
    ClickOn("GameMenu", "Load Game");
    LoadSlot(name);
    ASSERT_TRUE(FramesUntil([&] { return !Load()->IsStarting(); }, 200));
    Frame();
    EXPECT_EQ(CChessRecord::GetMoves(), (std::vector<std::string>{"e4", "e5"}));
    // A slot with this very text was in the load list, so the lookup by name must still give the
    // status window, and that window must point to the new board and not to the one before.
    auto* status = gui->FindWindow<CGameStatusWindow>("Game Status");
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->board, LevelBoard()) << "the loaded game's windows are linked";
    Play({"Nf3"});
  }
}

TEST_F(SaveLoadTest, TheWheelScrollsTheSaveAndTheLoadList) {
  for (int i = 0; i < 12; ++i) WriteFile("Saved Games/game" + std::to_string(10 + i) + ".pgn", "");
  StartGame(0, kModeTwoPlayers);
  Play({"e4"});
  auto wheel = [&](CSlotListWindow* window, const char* what) {
    SCOPED_TRACE(what);
    Frame();
    CGUIObject* first = window->slots->children.front();
    // The list opens scrolled to its end, so the first row starts above the view and moves down as
    // the wheel goes up.
    const int32_t atEnd = first->y;
    Frame(kMouseWheelUp);
    Frame();
    EXPECT_NEAR(first->y, atEnd + 21, 2) << "a row back";
    // Twenty notches are more than the 12 or 13 rows need, so the list must stop at its top, where
    // the first row lies 4 below the list's edge.
    for (int i = 0; i < 20; ++i) Frame(kMouseWheelUp);
    Frame();
    EXPECT_EQ(first->y, window->slots->y + 4) << "the top, and no further";
    Frame(kMouseWheelDown);
    Frame();
    EXPECT_NEAR(first->y, window->slots->y + 4 - 21, 2);
  };
  OpenMenu();
  ClickOn("GameMenu", "Save Game");
  wheel(Save(), "save");
  ClickOn("SaveGame", "Cancel");
  ClickOn("GameMenu", "Load Game");
  wheel(Load(), "load");
}

TEST_F(SaveLoadTest, ALoadedGameShowsWhatItHadCaptured) {
  StartGame(0, kModeTwoPlayers);
  // White loses two pawns; Black a pawn, its queen and a bishop.
  Play({"e4", "d5", "exd5", "Qxd5", "Nc3", "Qxa2", "Rxa2", "Bg4", "Qxg4"});
  // As the network dispatcher does after a move played straight on the board.
  gui->FindWindow<CChessBoardWindow>("ChessBoard")->UpdateFigurePositions(scene.get());
  auto* captured = gui->FindWindow<CCapturedWindow>("Captured");
  ASSERT_NE(captured, nullptr);
  // Each row holds the figures that its colour has lost: the white one two pawns, the black one a
  // pawn, the queen and the bishop.
  EXPECT_EQ(captured->whiteRow->children.size(), 2u);
  EXPECT_EQ(captured->blackRow->children.size(), 3u);
  SaveAs("captures");
  game->ReturnToMainMenu(scene.get());
  Frame();
  ClickOn("MainMenu", "LOAD GAME");
  LoadSlot("captures");
  ASSERT_TRUE(FramesUntil([&] { return !Load()->IsStarting(); }, 200));
  Frame();
  EXPECT_TRUE(Shown("Captured"));
  // The same counts must come back after a trip through the main menu, from the loaded game alone.
  // The window pointer taken before the save is used again, so the window has to outlive the
  // change of level.
  EXPECT_EQ(captured->whiteRow->children.size(), 2u);
  EXPECT_EQ(captured->blackRow->children.size(), 3u);
  EXPECT_GT(captured->height, 32 + 16) << "grown to its rows";
}

}  // namespace
