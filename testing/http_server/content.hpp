#pragma once

#include <memory>
#include <string>

namespace nuvex::testing::http_server {

// A resource the scripted server serves at a path: its bytes and validators. A request whose
// If-None-Match matches the tag (or whose If-Modified-Since equals `last_modified`) gets 304.
struct Content {
  std::shared_ptr<const std::string> bytes = std::make_shared<const std::string>();
  std::string content_type = "application/octet-stream";
  std::string etag;           // the opaque tag without quotes; empty sends no ETag
  bool weak_etag = false;     // sends W/"tag"; a weak tag never satisfies If-Range
  std::string last_modified;  // an HTTP date ("Wed, 21 Oct 2015 07:28:00 GMT"); empty sends none
  bool ranges = true;         // false: Range is ignored and no Accept-Ranges is sent

  static Content of(std::string bytes) {
    Content content;
    content.bytes = std::make_shared<const std::string>(std::move(bytes));
    return content;
  }
  Content&& with_etag(std::string tag, bool weak = false) && {
    etag = std::move(tag);
    weak_etag = weak;
    return std::move(*this);
  }
  Content&& with_last_modified(std::string date) && {
    last_modified = std::move(date);
    return std::move(*this);
  }
  Content&& with_type(std::string type) && {
    content_type = std::move(type);
    return std::move(*this);
  }
  Content&& without_ranges() && {
    ranges = false;
    return std::move(*this);
  }
};

}  // namespace nuvex::testing::http_server
