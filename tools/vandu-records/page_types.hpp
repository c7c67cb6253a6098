#pragma once

#include <string>

// The pages' TypeScript types, made from the record field lists and the command table.
namespace nuvex::tools::records {

// The whole text of app/ui/shell/records/generated.ts; fails (with the clashes named) when two
// records share one name.
bool page_types_text(std::string& out, std::string& error);

}  // namespace nuvex::tools::records
