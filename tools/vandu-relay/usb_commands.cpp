/*
 * Carries out the usb subcommands, each with a worker of its own. usb_worker chooses between
 * libmtp and the simulated outbox and scans once; the command then asks the worker for phones,
 * files or bytes. Results go to standard output, messages to standard error.
 */
#include "tools/vandu-relay/usb_commands.hpp"

#include <cstdio>
#include <expected>

#include "nuvex-engine/relay/mtp/libmtp_backend.hpp"
#include "nuvex-engine/relay/mtp/mtp_worker.hpp"
#include "nuvex-engine/relay/mtp/network_outbox_backend.hpp"

namespace nuvex::tools::relay {

namespace {

namespace mtp = engine::relay::mtp;

std::expected<mtp::MtpWorker, std::string> usb_worker(const UsbArgs& args) {
  mtp::MtpWorkerOptions options;
  options.package_id = args.package;
  if (args.outbox.empty()) {
    options.backend = mtp::make_libmtp_backend;
  } else {
    // This backend is made only to report a bad address at once, then dropped. The worker gets a
    // factory instead, which holds its own copy of the addresses and so does not depend on args.
    if (auto checked = mtp::make_network_outbox_backend(args.outbox); !checked) return std::unexpected(checked.error());
    options.backend = [outbox = args.outbox] { return mtp::make_network_outbox_backend(outbox); };
  }
  auto worker = mtp::start_mtp_worker(std::move(options));
  // The scan opens the phones; list and read find them only after one.
  (void)worker.scan();
  return worker;
}

int usb_failure(const std::string& text) {
  std::fprintf(stderr, "vandu-relay: %s\n", text.c_str());
  return 1;
}

}  // namespace

int run_usb_scan(const UsbArgs& args) {
  auto worker = usb_worker(args);
  if (!worker) return usb_failure(worker.error());
  const auto phones = worker->scan();
  for (const auto& phone : phones) std::printf("%s\t%s\n", phone.device_id.c_str(), phone.name.c_str());
  // Finding no phone still exits with 0; the hint goes to standard error so that standard output
  // stays empty for scripts.
  if (phones.empty()) std::fprintf(stderr, "vandu-relay: no phone with the relay's outbox (see tools/vandu-relay/README.md)\n");
  return 0;
}

int run_usb_list(const UsbArgs& args) {
  auto worker = usb_worker(args);
  if (!worker) return usb_failure(worker.error());
  auto files = worker->list(args.device);
  if (!files) return usb_failure(files.error());
  for (const auto& file : *files) {
    std::printf("%s\t%llu\t%s\n", file.object_id.c_str(), static_cast<unsigned long long>(file.size), file.name.c_str());
  }
  return 0;
}

int run_usb_read(const UsbArgs& args) {
  auto worker = usb_worker(args);
  if (!worker) return usb_failure(worker.error());
  // Opened before the read begins, so a path that cannot be written fails early; an existing file
  // is emptied at this point.
  std::FILE* out = args.out == "-" ? stdout : std::fopen(args.out.c_str(), "wb");
  if (out == nullptr) return usb_failure("cannot write " + args.out);
  auto pieces = worker->read(args.device, args.object);
  int status = 0;
  // An empty result from recv ends the stream with status 0; an entry holding an error ends it
  // with 1, and pieces already written remain.
  while (auto entry = pieces.recv()) {
    if (!*entry) {
      status = usb_failure(entry->error());
      break;
    }
    if (std::fwrite((*entry)->data(), 1, (*entry)->size(), out) != (*entry)->size()) {
      status = usb_failure("cannot write " + args.out);
      break;
    }
  }
  // Standard output was not opened here, so it is left open.
  if (out != stdout) std::fclose(out);
  return status;
}

}  // namespace nuvex::tools::relay
