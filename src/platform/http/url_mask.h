#pragma once
// Query values of a URL carry access parameters, so log lines show them masked:
// "http://h/a%2Fb.mp4?v=2&token=x" logs as "http://h/a%2Fb.mp4?v=***&token=***".
#include <string>
#include <string_view>

std::string MaskUrlQuery(std::string_view url);
