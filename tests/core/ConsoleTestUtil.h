#pragma once
// A scene whose console lines are recorded by every receiver, and helpers to read the log.
#include <memory>
#include <string>
#include <vector>

#include "core/CConsole.h"
#include "core/ConsoleCommand.h"
#include "SceneObjectTestUtil.h"
#include "TempDirectory.h"
#include "effects/qorWater.h"
#include "core/qorScene.h"

using Words = std::vector<std::string>;

// "tag: word word ..." for each console line a receiver got.
inline std::string describeCommand(const std::string& tag, const ConsoleCommand& command) {
  std::string text = tag + (command.fromCode ? " (code):" : ":");
  for (const std::string& token : command.tokens) text += " " + token;
  return text;
}

// A receiver of kind `Receiver` that records, under its tag, each console line it is offered.
template <typename Receiver>
class ConsoleRecorder : public Receiver {
 public:
  template <typename... ReceiverArguments>
  ConsoleRecorder(std::vector<std::string>* received, const std::string& tag, ReceiverArguments... arguments)
      : Receiver(arguments...), m_received(received), m_tag(tag) {}
  bool OnCommand(qorScene*, int32_t id, void* data) override {
    if (id == kCommandConsole) m_received->push_back(describeCommand(m_tag, *static_cast<ConsoleCommand*>(data)));
    return false;
  }

 private:
  std::vector<std::string>* m_received;
  std::string m_tag;
};

using CommandRecorder = ConsoleRecorder<RecordingObject>;

class WaterRecorder : public ConsoleRecorder<qorWater> {
 public:
  WaterRecorder(std::vector<std::string>* received, const std::string& tag)
      : ConsoleRecorder(received, tag, 0, 1) {}
};

class RecordingScene : public qorScene {
 public:
  bool OnCommand(qorScene*, int32_t id, void* data) override {
    if (id == kCommandConsole) received.push_back(describeCommand("scene", *static_cast<ConsoleCommand*>(data)));
    if (id == kCommandKey) keys.push_back(*static_cast<int32_t*>(data));
    return false;
  }
  std::vector<std::string> received;
  std::vector<int32_t> keys;
};

// The log lines behind the edit line, oldest first.
inline std::vector<std::string> logLines(const CConsole& console) {
  const auto& lines = console.GetLines();
  if (lines.empty()) return {};
  return std::vector<std::string>(lines.rbegin(), lines.rend() - 1);
}

// A recording scene in a fresh working directory, and its console.
class ConsoleSceneTest : public InTempDirectory {
 protected:
  void SetUp() override {
    InTempDirectory::SetUp();
    scene = std::make_unique<RecordingScene>();
    console = scene->GetConsole();
  }
  void TearDown() override {
    scene.reset();
    InTempDirectory::TearDown();
  }

  std::unique_ptr<RecordingScene> scene;
  CConsole* console = nullptr;
};
