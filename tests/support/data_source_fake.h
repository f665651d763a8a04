#pragma once
// A service that answers both Notion-Versions by the request's Notion-Version header, with
// one database of one data source and one of two. Under 2022-06-28 the database of two is
// the wall the service puts up (400 multiple_data_sources_for_database, on reading,
// querying and adding rows); under 2026-03-11 databases are containers of data sources.
// Every route answers repeatedly; tests assert on the requests it recorded.
#include <boost/json/object.hpp>
#include <string>

#include "support/fake_notion.h"

namespace quillet::testing::data_sources {

inline constexpr const char* kOneDb = "0e000000-0000-4000-8000-000000000001";
inline constexpr const char* kOneSource = "05000000-0000-4000-8000-000000000001";  // "Tasks"
inline constexpr const char* kTwoDb = "0e000000-0000-4000-8000-000000000002";
inline constexpr const char* kTwoCurrent = "05000000-0000-4000-8000-00000000002a";  // "Current"
inline constexpr const char* kTwoArchive = "05000000-0000-4000-8000-00000000002b";  // "Archive"
inline constexpr const char* kRowPage = "0a000000-0000-4000-8000-000000000001";     // in kOneDb
inline constexpr const char* kParentPage = "0b000000-0000-4000-8000-000000000001";

// Scripts every route on `fake`.
void Serve(FakeNotion& fake);

// The error body of the wall, as the service sends it.
std::string WallBody();

}  // namespace quillet::testing::data_sources
