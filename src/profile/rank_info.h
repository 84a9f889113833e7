#pragma once
// One row of the rank table, built whole and never changed; each query makes a new one.
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

struct RankInfo {
  int id = 0;
  std::string rankspritename;  // badge picture in the UI atlas
  std::string rankname;
  int rankExpReq = 0;  // experience needed to leave this rank

  RankInfo() = default;
  RankInfo(int id, std::string rankspritename, std::string rankname, int rankExpReq)
      : id(id), rankspritename(std::move(rankspritename)), rankname(std::move(rankname)), rankExpReq(rankExpReq) {}

  bool operator==(const RankInfo&) const = default;
};

NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(RankInfo, id, rankspritename, rankname, rankExpReq)
