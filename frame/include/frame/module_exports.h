#pragma once
// The exports both modules carry. Included once, by the module's own source:
// it defines the extern "C" entry points, default visibility, and runs the
// start-up when the library is loaded.
//
// KovarModuleInfo is a test hook: it describes the library's state (and may
// change its decimal separator) so a test that loads both modules into one
// process can tell them apart. It exists only in the test variant of each
// module (KOVAR_MODULE_TEST_HOOKS); the product libraries do not carry it,
// nor KovarModuleClock, through which a test moves the module's own clock.
#include <string>

#include "frame/module_frame.h"

#define KOVAR_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
__attribute__((constructor)) void kovarModuleStartUp() { frame::StartUp(); }
}  // namespace

KOVAR_EXPORT void DBSync(void* notUsed1, db::Handle* handle, void* notUsed3) {
  frame::DBSync(notUsed1, handle, notUsed3);
}

// The library's own objects (key filter, focus watch, sound players) live
// with its ui::Application and go with the library when the host unloads it.
KOVAR_EXPORT void LibExit() { frame::LibExit(); }

#ifdef KOVAR_MODULE_TEST_HOOKS
KOVAR_EXPORT const char* KovarModuleInfo(const char* change) {
  static std::string text;
  text = frame::ModuleInfo(change ? QString::fromUtf8(change) : QString()).toStdString();
  return text.c_str();
}

// The module's own test clock (frame::ModuleClock).
KOVAR_EXPORT const char* KovarModuleClock(const char* command) {
  static std::string text;
  text = frame::ModuleClock(command ? QString::fromUtf8(command) : QString()).toStdString();
  return text.c_str();
}
#endif
