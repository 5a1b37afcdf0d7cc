#pragma once
// The flow folders of the market-data interfaces, under the current folder.
#include <string>

// Makes "<current folder>/<name>" when nothing of that name exists. False when
// it neither exists nor can be made; path is then the one tried (empty when
// the current folder cannot be read).
bool MakeFlowFolder(const char* name, std::string* path);
