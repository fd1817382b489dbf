// The host and join windows: what the player types there, what a failure says, and the settings
// they keep.
#include <gtest/gtest.h>

#include <cstdio>

#include "NetworkGameTest.h"

namespace {

TEST(HostText, AHostTextSplitsAtItsLastColon) {
  const struct {
    const char* text;
    bool valid;
    const char* host;
    int port;
  } cases[] = {{"a:1234", true, "a", 1234}, {"a", true, "a", -1},     {"", true, "", -1},
               {"::1", true, ":", 1},       {"a:x", false, "a", -1},  {"h:70000", false, "h", -1},
               {"h:0", false, "h", 0},      {"h:", false, "h", -1},   {"10.0.0.2:65535", true, "10.0.0.2", 65535}};
  for (const auto& c : cases) {
    std::string host;
    int port = -2;
    EXPECT_EQ(SplitHostText(c.text, host, port), c.valid) << c.text;
    EXPECT_EQ(host, c.host) << c.text;
    if (c.valid) {
      EXPECT_EQ(port, c.port) << c.text;
    }
  }
  EXPECT_EQ(ChatLine("##hi #there"), "hi #there");
  EXPECT_EQ(ChatLine("###"), "");
}

// The player mends the host text where it was typed.
TEST_F(NetworkGameTest, APortThatIsNoNumberSearchesNothingAndKeepsTheJoinWindow) {
  ASSERT_EQ(remote.HostSession("bob/Desert", 2), S_OK);
  OpenJoinWindow();
  TypeInto(JoinWindow()->hostField, "127.0.0.1:abc");
  ClickOn(JoinWindow()->refreshButton);
  EXPECT_TRUE(BoxShows("Invalid port number"));
  ClickOn(Box()->button);
  EXPECT_FALSE(Shown("CTarvaneErrorMessage"));
  ASSERT_TRUE(Shown("JoinGame"));
  FindAndPickSession();
  ClickOn(JoinWindow()->okButton);
  EXPECT_EQ(RemoteLine(), "#JOINED anna");
}

// Whatever the player types as a name, each button stays the button: the windows tell their
// buttons by the controls they keep, never by a caption.
TEST_F(NetworkGameTest, ANameTypedAsAButtonsCaptionLeavesTheButtonWorking) {
  const struct {
    const char* typed;
    bool joining;
    std::function<CGUITextItem*()> button;
    std::function<bool()> done;
  } cases[] = {
      {"Launch", false, [&] { return HostWindow()->launchButton; },
       [&] { return BoxShows("Waiting for other player to be connected"); }},
      {"cancel", false, [&] { return HostWindow()->cancelButton; },
       [&] { return Shown("MainMenu") && !Shown("HostGame"); }},
      {"Refresh List", true, [&] { return JoinWindow()->refreshButton; },
       [&] { return JoinWindow()->sessions->children.size() == 1 || BoxShows("No session was found."); }},
      {"OK", true, [&] { return JoinWindow()->okButton; }, [&] { return RemoteLine() == "#JOINED OK"; }},
      {"Cancel", true, [&] { return JoinWindow()->cancelButton; },
       [&] { return Shown("MainMenu") && !Shown("JoinGame"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    ClickOn("MainMenu", "NETWORK GAME");
    ClickOn("NetworkGame", c.joining ? "Join" : "Host");
    TypeInto(c.joining ? JoinWindow()->nameField : HostWindow()->nameField, c.typed);
    if (c.joining) {
      ASSERT_EQ(remote.HostSession("bob/Desert", 2), S_OK);
      TypeInto(JoinWindow()->hostField, "127.0.0.1:" + std::to_string(port));
      if (c.button() == JoinWindow()->okButton) {
        RefreshUntilListed();
        ClickOn(JoinWindow()->sessions->children[0]);
      }
    }
    ClickOn(c.button());
    EXPECT_TRUE(c.done());
    BackToMenu();
  }
}

// A name the window offers is kept by Enter alone and replaced by the first key typed.
TEST_F(NetworkGameTest, TheFirstKeyReplacesTheNameAFieldOffers) {
  scene->SetSetting("Host", "10.0.0.1");
  const struct {
    const char* window;
    std::function<CGUITextItem*()> field;
    const char* typed;
    const char* kept;
  } cases[] = {
      {"Host", [&] { return HostWindow()->nameField; }, "Miguel", "Miguel"},
      {"Host", [&] { return HostWindow()->nameField; }, "", "anna"},
      {"Join", [&] { return JoinWindow()->nameField; }, "Miguel", "Miguel"},
      {"Join", [&] { return JoinWindow()->hostField; }, "127.0.0.1", "127.0.0.1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.window) + " " + c.typed);
    scene->SetSetting("PlayerName", "anna");
    ClickOn("MainMenu", "NETWORK GAME");
    ClickOn("NetworkGame", c.window);
    CGUITextItem* field = c.field();
    ClickOn(field);
    ASSERT_TRUE(field->editing);
    Type(c.typed);
    EXPECT_EQ(field->GetText(), c.kept);
    KeyDown(VK_RETURN);
    KeyUp(VK_RETURN);
    Frame();
    EXPECT_EQ(field->GetText(), c.kept);
    BackToMenu();
  }
  EXPECT_EQ(scene->GetSetting("PlayerName"), "anna") << "the last case committed the offered name";
}

// Each failure says what went wrong in words besides its code; a search where nothing answers
// says that it found nothing. The join window stays for another try.
TEST_F(NetworkGameTest, NetworkFailuresSayWhatTheirCodeMeans) {
  auto failure = [](const char* format, HRESULT code, const char* meaning) {
    char text[256];
    snprintf(text, sizeof text, format, code);
    return std::string(text) + meaning;
  };
  // Hosting where the remote already hosts.
  ASSERT_EQ(remote.HostSession("bob/Desert", 2), S_OK);
  ClickOn("MainMenu", "NETWORK GAME");
  ClickOn("NetworkGame", "Host");
  ClickOn("HostGame", "Launch");
  EXPECT_TRUE(BoxShows(failure("Failed Hosting:  0x%X\n", DPNERR_INVALIDDEVICEADDRESS,
                               "The port may be in use.")))
      << Box()->message->text;
  BackToMenu();

  const struct {
    std::string host;
    std::string shown;
  } searches[] = {
      {"no-such-host.invalid", failure("Failed Enumerating the Sessions:  0x%X\n", DPNERR_INVALIDHOSTADDRESS,
                                       "The host was not found.")},
      {"127.0.0.1:" + std::to_string(port), "No session was found."},
  };
  for (const auto& search : searches) {
    SCOPED_TRACE(search.host);
    OpenJoinWindow();
    TypeInto(JoinWindow()->hostField, search.host);
    ClickOn(JoinWindow()->refreshButton);
    EXPECT_TRUE(BoxShows(search.shown)) << Box()->message->text;
    BackToMenu();
  }

  // Every place where the host's connections wait for their hello is taken, one of them from
  // this machine, for longer than a join tries.
  ASSERT_EQ(remote.HostSession("bob/Desert", 2), S_OK);
  OpenJoinWindow();
  FindAndPickSession();
  std::vector<net::Socket> waiting;
  for (const char* from : {"127.0.0.1", "127.0.0.2", "127.0.0.3", "127.0.0.4"}) waiting.push_back(ConnectFrom(from, port));
  ASSERT_TRUE(RemoteFindsTheSession()) << "the host has taken them in once it answers a search after them";
  ClickOn(JoinWindow()->okButton);
  EXPECT_TRUE(BoxShows(failure("Failed Connecting to Host:  0x%x\n", DPNERR_HOSTREJECTEDCONNECTION,
                               "The session is full or busy.")))
      << Box()->message->text;
  BackToMenu();

  // The host goes between the search and the join.
  ASSERT_EQ(remote.HostSession("bob/Desert", 2), S_OK);
  OpenJoinWindow();
  FindAndPickSession();
  remote.Reset();
  ClickOn(JoinWindow()->okButton);
  EXPECT_TRUE(BoxShows(failure("Failed Connecting to Host:  0x%x\n", DPNERR_NOCONNECTION,
                               "The host is gone.")))
      << Box()->message->text;
}

// The name and host the join window shows are the settings; a window never shown, or shown and
// left as it was, writes nothing back over what another window wrote since.
class JoinSettingsTest : public NetworkGameTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    WriteFile("Config.ini", "[OPTIONS]\nPlayerName=anna\nHost=10.0.0.2:2400\n");
    MakeScene();
    MakeDevice(kWidth, kHeight);
    StartGame();
    ASSERT_EQ(remote.Init(kQuenmarApplication), S_OK);
  }
  // The shutdown's last word: every window saves its settings.
  std::string SavedAtShutdown(const char* key) {
    gui->BroadcastSaveSettings(scene.get());
    const std::string file = ReadFile("Config.ini");
    const std::string entry = std::string(key) + "=";
    const size_t at = file.find(entry);
    if (at == std::string::npos) return "(none)";
    return file.substr(at + entry.size(), file.find_first_of("\r\n", at) - at - entry.size());
  }
  // Opens the host window from the main menu and commits the name there with Enter.
  void CommitNameInTheHostWindow(const char* name) {
    ClickOn("MainMenu", "NETWORK GAME");
    ClickOn("NetworkGame", "Host");
    TypeInto(HostWindow()->nameField, name);
    KeyDown(VK_RETURN);
    KeyUp(VK_RETURN);
    Frame();
  }
};

TEST_F(JoinSettingsTest, AJoinWindowNeverShownKeepsTheNameAndHostThroughApplyAndShutdown) {
  EXPECT_EQ(JoinWindow()->nameField->GetText(), "anna");
  EXPECT_EQ(JoinWindow()->hostField->GetText(), "10.0.0.2:2400");
  ClickOn("MainMenu", "OPTIONS");
  ClickOn("CTarvaneOptions", "Apply Changes");
  EXPECT_EQ(SavedAtShutdown("PlayerName"), "anna");
  EXPECT_EQ(SavedAtShutdown("Host"), "10.0.0.2:2400");
}

TEST_F(JoinSettingsTest, ANameCommittedInTheHostWindowOutlivesTheJoinWindowOpenedBefore) {
  OpenJoinWindow();
  ClickOn(JoinWindow()->cancelButton);
  CommitNameInTheHostWindow("bob");
  EXPECT_EQ(SavedAtShutdown("PlayerName"), "bob");
  ClickOn(HostWindow()->cancelButton);
  OpenJoinWindow();
  EXPECT_EQ(JoinWindow()->nameField->GetText(), "bob");
  TypeInto(JoinWindow()->hostField, "chess.example:2302");
  EXPECT_EQ(SavedAtShutdown("Host"), "chess.example:2302") << "what the player typed is kept";
}

TEST_F(JoinSettingsTest, TheHostsNameTypedWithoutEnterIsKeptByLaunchAndAtShutdown) {
  scene->SetSetting("NetBindAddress", "127.0.0.1");
  scene->SetSetting("NetPort", std::to_string(RandomTestPort()));
  for (const bool launch : {false, true}) {
    SCOPED_TRACE(launch ? "launched" : "cancelled");
    const std::string name = launch ? "dora" : "emil";
    ClickOn("MainMenu", "NETWORK GAME");
    ClickOn("NetworkGame", "Host");
    TypeInto(HostWindow()->nameField, name);
    ClickOn(launch ? HostWindow()->launchButton : HostWindow()->cancelButton);
    if (launch) {
      EXPECT_EQ(scene->GetSetting("PlayerName"), name) << "the session's name is the player's";
      game->ReturnToMainMenu(scene.get());
      HideMessageBox(scene.get());
      Frame();
    }
    EXPECT_EQ(SavedAtShutdown("PlayerName"), name);
  }
  OpenJoinWindow();
  EXPECT_EQ(JoinWindow()->nameField->GetText(), "dora");
}

// Bob typed into the join window and left there is older than Carl, committed in the host window.
TEST_F(JoinSettingsTest, TheNameLastCommittedIsKeptOverOneLeftTypedInTheOtherWindow) {
  OpenJoinWindow();
  TypeInto(JoinWindow()->nameField, "bob");
  ClickOn(JoinWindow()->cancelButton);
  CommitNameInTheHostWindow("carl");
  ClickOn(HostWindow()->cancelButton);
  EXPECT_EQ(SavedAtShutdown("PlayerName"), "carl");
}

}  // namespace
