#pragma once
// The program's version string, four dot-separated numbers set once in the
// top CMakeLists (KELVO_VERSION); logged at start-up and shown in the About box.
const char* KelvoVersionString();
