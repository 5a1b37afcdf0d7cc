/*
 * Starts a record with zero figures and no grid row.
 */
#include "DeclarationFeeInfo.h"

DeclarationFeeInfo::DeclarationFeeInfo()
    : OTR(0),
      OrderVolume(0),
      CancelVolume(0),
      InformationVolume(0),
      DeclarationFee(0),
      TradeCount(0),
      m_record(nullptr) {}
