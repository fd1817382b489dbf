#pragma once
// The engine functions: the global Lua functions through which scripts drive the engine. Each
// table entry names a function, declares its arguments and points at its body. The declared
// arguments are read and checked before the body runs, in order, with the shared conventions
// (see EngineCall.h); a missing or mistyped required argument raises Lua's argument error and
// the body never runs. An entry without a body takes its arguments and returns no results.
//
// The table is kept in slices, one per family of functions. Each family lives in the folder of
// the subsystem whose objects it drives and adds its slice there, so the script system knows no
// subsystem above it. Slices join in no fixed order: no two families share a name.
#include <cstdint>
#include <span>

struct lua_State;
class EngineCall;

enum class ArgKind : uint8_t {
  kEnd,           // no further declared argument
  kNumber,        // required number
  kOptNumber,     // number with a default
  kLateNumber,    // number whose default the body finds when the call is made
  kText,          // required text; a number arrives as its text
  kOptText,       // text with a default; a null default means none
  kObject,        // object handle, read as a number with the default 0
  kRest,          // the body reads any further arguments itself
};

struct ArgSpec {
  ArgKind kind = ArgKind::kEnd;
  double number = 0.0;
  const char* text = nullptr;
};

constexpr ArgSpec kNum{ArgKind::kNumber};
constexpr ArgSpec kLate{ArgKind::kLateNumber};
constexpr ArgSpec kText{ArgKind::kText};
constexpr ArgSpec kNoText{ArgKind::kOptText};
constexpr ArgSpec kObj{ArgKind::kObject};
constexpr ArgSpec kRest{ArgKind::kRest};
constexpr ArgSpec Opt(double number) { return {ArgKind::kOptNumber, number}; }
constexpr ArgSpec OptText(const char* text) { return {ArgKind::kOptText, 0.0, text}; }
// The default of texts that name things (objects, templates, particles).
constexpr ArgSpec kUndefined = OptText("Undefined");

constexpr int kMaxEngineArgs = 16;

// Reads its arguments from the call and pushes its results onto it.
using EngineBody = void (*)(EngineCall& call);

// What a function reaches beyond the scene, one bit each. ScriptPolicy decides what a script
// may do with each kind; a row that reaches none is the scene's alone.
enum EngineReach : uint8_t {
  kReachScene = 0,
  kReachProgram = 1 << 0,       // starts a program of the machine
  kReachSettingsFile = 1 << 1,  // writes the player's settings file
  kReachRegistry = 1 << 2,      // reads or writes the game's registry store
  kReachConsole = 1 << 3,       // runs a console line, with every command the console has
  kReachFileWrite = 1 << 4,     // writes a file the script names
};

struct EngineFunction {
  const char* name;
  EngineBody body;  // null until its family is built
  ArgSpec args[kMaxEngineArgs];
  uint8_t reach = kReachScene;  // EngineReach bits
};

// A family's registrar: one object at namespace scope in the family's source file adds its
// slice before main runs. The build links every family's file into each program that links
// its library, although nothing refers to it.
struct EngineFunctionFamily {
  explicit EngineFunctionFamily(std::span<const EngineFunction> functions);
};

// Every entry of every slice as a global function of its name; a later entry of the same name
// would replace an earlier one, and library functions of the same name are replaced.
void RegisterEngineFunctions(lua_State* state);
// One entry. The entry must outlive the state.
void RegisterEngineFunction(lua_State* state, const EngineFunction& function);
// The number of entries of all slices together.
size_t CountEngineFunctions();
