/*
 * Makes sure the text fields of a received record end within their arrays before a callback reads
 * them as C strings. The EndTexts overload is chosen by record type and passes each text field to
 * EndTextField, which changes and reports only those without a zero.
 */
#include "MdTextFields.h"

#include <cstdio>
#include <cstring>

// The field must be named as an array member here, since sizeof on a pointer would give the wrong
// size; #field supplies its name for the message.
#define END_TEXT(record, kind, field) EndTextField(record.field, sizeof record.field, kind, #field)

void EndTextField(char* field, size_t size, const char* record, const char* name) {
  // The search is bounded by the field, so it does not run into the next one. A 9-byte TradingDay
  // without a zero loses its last byte and keeps 8 characters.
  if (size == 0 || std::memchr(field, '\0', size) != nullptr) return;
  field[size - 1] = '\0';
  std::fprintf(stderr, "mdapi: %s.%s had no terminating zero; cut to %zu characters\n", record, name, size - 1);
}

namespace {

// Covers the text fields both login records share; INETime exists only in the CTP record and is
// ended in that overload.
template <class Login>
void EndLoginTexts(Login& record, const char* kind) {
  END_TEXT(record, kind, TradingDay);
  END_TEXT(record, kind, LoginTime);
  END_TEXT(record, kind, BrokerID);
  END_TEXT(record, kind, UserID);
  END_TEXT(record, kind, SystemName);
  END_TEXT(record, kind, MaxOrderRef);
  END_TEXT(record, kind, SHFETime);
  END_TEXT(record, kind, DCETime);
  END_TEXT(record, kind, CZCETime);
  END_TEXT(record, kind, FFEXTime);
}

void EndQuoteTexts(MdQuoteBody& quote, const char* kind) {
  END_TEXT(quote, kind, TradingDay);
  END_TEXT(quote, kind, InstrumentID);
  END_TEXT(quote, kind, ExchangeID);
  END_TEXT(quote, kind, ExchangeInstID);
  END_TEXT(quote, kind, UpdateTime);
}

}  // namespace

void EndTexts(MdRspUserLoginField& record) {
  EndLoginTexts(record, "login answer");
  END_TEXT(record, "login answer", INETime);
}
void EndTexts(MdRspInfoField& record) { END_TEXT(record, "error record", ErrorMsg); }
void EndTexts(MdSpecificInstrumentField& record) { END_TEXT(record, "instrument record", InstrumentID); }
void EndTexts(MdDepthMarketDataField& record) {
  EndQuoteTexts(record.Quote, "quote");
  END_TEXT(record, "quote", ActionDay);
}
void EndTexts(KvMdRspUserLoginField& record) { EndLoginTexts(record, "login answer"); }
void EndTexts(KvMdRspInfoField& record) { END_TEXT(record, "error record", ErrorMsg); }
void EndTexts(KvMdInstrumentField& record) { END_TEXT(record, "instrument record", InstrumentID); }
void EndTexts(KvMdDepthMarketDataField& record) { EndQuoteTexts(record.Quote, "quote"); }
