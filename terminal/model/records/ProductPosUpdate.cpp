/*
 * Builds one update row from a summary's product tree, pairing the totals of a product's side with
 * those of one instrument in it. It only reads the summary, so the row shows the state at the
 * call.
 */
#include "ProductPosUpdate.h"

#include "PositionSummary.h"

std::unique_ptr<ProductPosUpdate> ProductPosUpdate::FromSummary(const PositionSummary& summary,
                                                                const char* productId, const char* instrumentId,
                                                                char direction, const char* productName,
                                                                bool withNetVolume) {
  auto row = std::make_unique<ProductPosUpdate>();
  row->ProductID = productId;
  row->Direction = direction;
  row->InstrumentID = instrumentId;
  // A product or instrument missing from the tree gives 0 rather than a failure.
  row->ProductVolume = summary.GetProductVolume(productId, direction);
  row->InstrumentVolume = summary.GetProductInstrumentVolume(productId, instrumentId, direction);
  row->ProductMargin = summary.GetProductMargin(productId, direction);
  row->InstrumentMargin = summary.GetProductInstrumentMargin(productId, instrumentId, direction);
  row->ProductMarketValue = summary.GetProductMarketValue(productId, direction);
  row->InstrumentMarketValue = summary.GetProductInstrumentMarketValue(productId, instrumentId, direction);
  if (productName != nullptr) row->ProductName = productName;
  // Net is long minus short of the whole product, whatever direction was passed: 5 long and 12
  // short give -7.
  if (withNetVolume) row->NetVolume = summary.GetProductVolume(productId, '0') - summary.GetProductVolume(productId, '1');
  return row;
}
