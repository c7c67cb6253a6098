#pragma once

#include <string>
#include <vector>

namespace nuvex::tools::relay {

// What `vandu-relay usb` is told: the outbox addresses to read instead of the cable (none: libmtp),
// the phone app's package id (empty: the build's), the phone's device id and an object id.
struct UsbArgs {
  std::vector<std::string> outbox;
  std::string package;
  std::string device;
  std::string object;
  std::string out;  // `read`: the file to write ("-": standard output)
};

// `usb scan`: one line per phone, device id and name, tab-separated.
int run_usb_scan(const UsbArgs& args);
// `usb list --device ID`: one line per outbox file: object id, size, name.
int run_usb_list(const UsbArgs& args);
// `usb read --device ID --object OBJ [--out FILE]`: the object's bytes.
int run_usb_read(const UsbArgs& args);

}  // namespace nuvex::tools::relay
