/*
 * Provides a scene object that does no real work but counts updates, releases and removals and
 * writes tagged notes into a log. Several objects can share one log, which then shows the order of
 * the engine's calls across them. The log and the destruction counter belong to the test and must
 * outlive the object, as its destructor still writes to the counter.
 */
#pragma once
// Scene objects for tests: they record what the engine calls on them.
#include <functional>
#include <string>
#include <vector>

#include "core/CSceneObject.h"

class RecordingObject : public CSceneObject {
 public:
  explicit RecordingObject(std::vector<std::string>* log = nullptr, const std::string& tag = "")
      : m_log(log), m_tag(tag) {}
  ~RecordingObject() override {
    if (destroyed) ++*destroyed;
  }

  bool ReleaseDeviceObjects() override {
    ++releases;
    Note("release");
    return true;
  }
  bool CreateDeviceObjects(IDirect3DDevice8*, qorScene*) override {
    Note("create");
    return true;
  }
  bool InitialUpdate(qorScene*, CLevel*) override {
    Note("initial");
    return true;
  }
  bool Update(qorScene* scene) override {
    ++updates;
    // The count is raised first, so the callback already sees the current update included.
    if (onUpdate) onUpdate(scene);
    return true;
  }
  int32_t Render(IDirect3DDevice8*, qorScene*) override { return 0; }
  void OnSwitchLevel(qorScene*, bool entering) override { Note(entering ? "enter" : "leave"); }
  bool OnRemove(qorScene*) override {
    ++removals;
    Note("remove");
    return false;
  }

  int updates = 0;
  int releases = 0;
  int removals = 0;
  int* destroyed = nullptr;
  std::function<void(qorScene*)> onUpdate;

 protected:
  void Note(const char* what) {
    // An object tagged "a" writes "a:release"; without a log, nothing is noted.
    if (m_log) m_log->push_back(m_tag + ":" + what);
  }

 private:
  std::vector<std::string>* m_log;
  std::string m_tag;
};
