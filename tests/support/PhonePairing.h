#pragma once

#include <chrono>

#include "client/PhoneConnection.h"
#include "protocol/HubCrypto.h"

namespace kova {

// What a new phone does to pair: a plain "hello", then, under the pairing key of `code`, the
// "pairRequired" reply and a "pairSubmit" with that code. The answer to the submission is left
// for the caller to read.
inline void helloAndSubmitCode(PhoneConnection& phone, const QString& code, const QString& deviceID,
                               const QString& deviceName) {
    using namespace std::chrono_literals;
    HubMessage hello = HubMessage::make(HubMessageKind::hello);
    hello.deviceID = deviceID;
    hello.deviceName = deviceName;
    phone.setKey(std::nullopt);
    phone.send(hello);
    phone.setKey(HubCrypto::derivePairingKey(code));
    phone.receive(5s);
    HubMessage submit = HubMessage::make(HubMessageKind::pairSubmit);
    submit.code = code;
    submit.deviceID = deviceID;
    submit.deviceName = deviceName;
    phone.send(submit);
}

}  // namespace kova
