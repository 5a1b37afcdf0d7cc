#pragma once
// One system setting: a row of table systemconfig.
#include <string>

class SystemConfigItem {
 public:
  int id = 0;
  int value = 0;              // a number or a switch (1 on, 0 off)
  std::string valuestr = " "; // a text setting (GBK)
};
