#pragma once
// The registry, kept as a file store of our own: $XDG_CONFIG_HOME/quenmar/registry.txt (or
// ~/.config/quenmar/registry.txt). Both roots live in it; key paths and value names compare
// without regard to case, as on the platform. Every write goes to the file at once.
#include "platform/win32/WinTypes.h"

struct HKEY__;
typedef HKEY__* HKEY;
typedef HKEY* PHKEY;
typedef LONG LSTATUS;
typedef DWORD REGSAM;

#define HKEY_CURRENT_USER ((HKEY)(uintptr_t)0x80000001u)
#define HKEY_LOCAL_MACHINE ((HKEY)(uintptr_t)0x80000002u)

#define REG_NONE 0
#define REG_SZ 1
#define REG_BINARY 3
#define REG_DWORD 4

// Access rights are recorded by callers' code only; the store grants every request.
#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_READ 0x20019
#define KEY_WRITE 0x20006
#define KEY_ALL_ACCESS 0xF003F

#define REG_OPTION_NON_VOLATILE 0x00000000L
#define REG_CREATED_NEW_KEY 0x00000001L
#define REG_OPENED_EXISTING_KEY 0x00000002L

// All return ERROR_SUCCESS or an ERROR_ code (platform/win32/LastError.h): ERROR_FILE_NOT_FOUND for
// a missing key or value, ERROR_INVALID_HANDLE for a key that is not open, ERROR_MORE_DATA when
// the data does not fit (the size needed is then in *dataSize).
LSTATUS RegOpenKeyEx(HKEY key, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result);
LSTATUS RegCreateKeyEx(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options, REGSAM access,
                       void* securityAttributes, PHKEY result, DWORD* disposition);
// A null or empty value name is the key's default value. With `data` null only the size is given.
LSTATUS RegQueryValueEx(HKEY key, LPCSTR valueName, DWORD* reserved, DWORD* type, BYTE* data, DWORD* dataSize);
LSTATUS RegSetValueEx(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD dataSize);
LSTATUS RegCloseKey(HKEY key);

// Removes what a write of the store killed half-way left beside it (see RemoveReplaceLeftovers).
void RemoveRegistryLeftovers();
