#include "DemoSettings.h"

#include "DemoDeskBook.h"
#include "KelvoDB.h"

namespace demodesk {

namespace {

bool WriteSetting(KelvoDB& db, int id, int value, const char* text, std::string* error) {
  const KelvoDBParam key = KelvoDBParam::MakeInt(id);
  const KelvoDBParam number = KelvoDBParam::MakeInt(value);
  const KelvoDBParam words = KelvoDBParam::MakeText(text);
  if (db.ExecuteBound("update systemconfig set value=?,valuestr=? where id=?", {number, words, key}) == 0 &&
      db.ExecuteBound("insert into systemconfig(id,value,valuestr) select ?,?,? "
                      "where not exists (select 1 from systemconfig where id=?)",
                      {key, number, words, key}) == 0)
    return true;
  if (error != nullptr) *error = "setting " + std::to_string(id) + ": " + db.GetLastErrorText();
  return false;
}

}  // namespace

bool WriteDemoSettings(KelvoDB& db, std::string* error) {
  return WriteSetting(db, kProfitRatioSetting, 0, kDemoProfitRatioPercent, error) &&
         WriteSetting(db, kProfitRatioDialogSetting, 1, " ", error);
}

}  // namespace demodesk
