// Throughput of the frame codec on the heaviest frame the companion sends: a sealed
// "fileChunk" carrying 524,288 file bytes. Reported in MiB/s of file bytes, next to a raw
// AES-256-GCM seal of the same bytes, so the cost of JSON and Base64 shows.
#include <benchmark/benchmark.h>

#include "protocol/HubCodec.h"
#include "protocol/HubCrypto.h"
#include "protocol/HubMessage.h"

namespace {

using namespace kova;

constexpr qsizetype chunkSize = 524'288;

QByteArray fileBytes() {
    QByteArray bytes(chunkSize, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>((i * 7919) >> 3);
    }
    return bytes;
}

HubMessage fileChunk() {
    HubMessage message = HubMessage::make(HubMessageKind::fileChunk);
    message.path = QStringLiteral("/home/user/Movies/holiday.mov");
    message.offset = 10 * chunkSize;
    message.totalSize = 200 * chunkSize;
    message.fileData = fileBytes();
    message.isLast = false;
    return message;
}

const SymmetricKey& key() {
    static const SymmetricKey k = HubCrypto::deriveSessionKey(QByteArray(32, '\x42'));
    return k;
}

void setFileBytesProcessed(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * chunkSize);
}

void BM_SealedFileChunkEncode(benchmark::State& state) {
    const HubMessage message = fileChunk();
    for (auto _ : state) {
        QByteArray frame = HubCodec::encodeFrame(message, key());
        benchmark::DoNotOptimize(frame.data());
    }
    setFileBytesProcessed(state);
}
BENCHMARK(BM_SealedFileChunkEncode)->Unit(benchmark::kMicrosecond);

void BM_SealedFileChunkDecode(benchmark::State& state) {
    const QByteArray frame = HubCodec::encodeFrame(fileChunk(), key());
    for (auto _ : state) {
        QByteArray buffer = frame;
        buffer.detach();  // a receive buffer is never shared
        auto message = HubCodec::decodeFrame(buffer, key());
        benchmark::DoNotOptimize(message);
    }
    setFileBytesProcessed(state);
}
BENCHMARK(BM_SealedFileChunkDecode)->Unit(benchmark::kMicrosecond);

void BM_RawAesGcmSeal(benchmark::State& state) {
    const QByteArray bytes = fileBytes();
    for (auto _ : state) {
        auto sealed = HubCrypto::seal(bytes, key());
        benchmark::DoNotOptimize(sealed);
    }
    setFileBytesProcessed(state);
}
BENCHMARK(BM_RawAesGcmSeal)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
