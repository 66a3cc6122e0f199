// A chunk write whose buffer cannot be obtained changes nothing and says so. Allocation failure is
// simulated by this program's own operator new (FailingAllocator.cpp).
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "framework/aaxhost/AAX_CHostEffect.h"
#include "tests/host/FailingAllocator.h"
#include "plugin/Grindl.h"

namespace {

class Rate final : public AAX_IController {
 public:
  AAX_Result GetSampleRate(float* rate) const override {
    *rate = 44100.0f;
    return AAX_SUCCESS;
  }
};

TEST(ChunkWrite, UnobtainableBufferChangesNothing) {
  Rate rate;
  std::unique_ptr<Grindl> plug(MakePlug(InstanceInfo{}));
  ASSERT_TRUE(plug);
  ASSERT_EQ(plug->Initialize(&rate), AAX_SUCCESS);

  std::vector<uint8_t> state(68, 0);
  const double tone = 2.0;
  std::memcpy(state.data() + 28, &tone, sizeof tone);
  const AAX_CChunkRecord record = AAX_CChunkRecord::FromBytes(plug->GetUniqueID(), state);

  SetAllocationsFail(true);
  const AAX_Result result = plug->SetChunk(plug->GetUniqueID(), record.Get());
  SetAllocationsFail(false);

  EXPECT_EQ(result, AAX_ERROR_NO_MEMORY);
  for (int i = 0; i < plug->NParams(); ++i)
    EXPECT_EQ(plug->GetParam(i)->Value(), plug->GetParam(i)->GetDefault()) << i;
  int32_t changes = -1;
  plug->GetNumberOfChanges(&changes);
  EXPECT_EQ(changes, 0);

  // The same record with memory to spare is restored.
  EXPECT_EQ(plug->SetChunk(plug->GetUniqueID(), record.Get()), AAX_SUCCESS);
  EXPECT_EQ(plug->GetParam(kTone)->Value(), 2.0);
}

}  // namespace
