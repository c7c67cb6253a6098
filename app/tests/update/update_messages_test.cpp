#include "app/update/update_messages.hpp"

#include <gtest/gtest.h>

namespace nuvex::app::update {
namespace {

// The installer's report is shown as is: exact letters, the product name as the pages write it,
// one closing full stop and no line break.
TEST(UpdateMessages, UpToDateTextIsTheFixedSentence) { EXPECT_EQ(up_to_date_text, "Vandu is up to date."); }

}  // namespace
}  // namespace nuvex::app::update
