#include "hub/PairedDevices.h"

#include <QVariantMap>

#include "model/Json.h"

namespace kova {

namespace {

const QString tokensItem = QString::fromLatin1(PairedDevices::tokensKey);
const QString namesItem = QString::fromLatin1(PairedDevices::namesKey);

// The stored form of the token table: a JSON object of text to text.
PairedDevices::Table tableFromJson(const QByteArray& text) {
    PairedDevices::Table table;
    try {
        const Json json = parseJson(text);
        if (!json.is_object()) {
            return {};
        }
        for (const auto& [key, value] : json.items()) {
            if (!value.is_string()) {
                return {};
            }
            table.insert(fromStd(key), fromStd(value.get<std::string>()));
        }
    } catch (const JsonError&) {
        return {};
    }
    return table;
}

QByteArray tableToJson(const PairedDevices::Table& table) {
    Json json = Json::object();
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        json[toStd(it.key())] = toStd(it.value());
    }
    return dumpJson(json);
}

std::optional<PairedDevices::Table> tableFromVariant(const QVariant& value) {
    if (value.typeId() != QMetaType::QVariantMap) {
        return std::nullopt;
    }
    PairedDevices::Table table;
    const QVariantMap map = value.toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (it.value().typeId() != QMetaType::QString) {
            return std::nullopt;
        }
        table.insert(it.key(), it.value().toString());
    }
    return table;
}

QVariantMap tableToVariant(const PairedDevices::Table& table) {
    QVariantMap map;
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        map.insert(it.key(), it.value());
    }
    return map;
}

}  // namespace

PairedDevices::PairedDevices(CredentialStore& tokenStore, QSettings& settings,
                             CredentialStore* previousStore)
    : m_tokenStore(tokenStore), m_settings(settings), m_previousStore(previousStore) {}

void PairedDevices::migrate() {
    if (m_tokenStore.read(tokensItem).status != CredentialStore::ReadStatus::notFound) {
        return;  // a table is there, or the store cannot tell: nothing to move
    }
    if (m_previousStore != nullptr && migrateFrom(*m_previousStore)) {
        return;
    }
    migrateFromSettings();
}

bool PairedDevices::migrateFrom(CredentialStore& store) {
    const auto previous = store.read(tokensItem);
    if (previous.status != CredentialStore::ReadStatus::found ||
        !m_tokenStore.write(tokensItem, previous.value)) {
        return false;
    }
    (void)store.remove(tokensItem);
    return true;
}

bool PairedDevices::migrateFromSettings() {
    if (!m_settings.contains(tokensItem)) {
        return false;
    }
    const auto table = tableFromVariant(m_settings.value(tokensItem));
    if (!writeTokens(table.value_or(Table{}))) {
        return false;
    }
    m_settings.remove(tokensItem);
    m_settings.sync();
    return true;
}

std::optional<PairedDevices::Table> PairedDevices::readTokens() const {
    const auto stored = m_tokenStore.read(tokensItem);
    switch (stored.status) {
        case CredentialStore::ReadStatus::found:
            return tableFromJson(stored.value);
        case CredentialStore::ReadStatus::notFound:
            return Table{};
        case CredentialStore::ReadStatus::failed:
            break;
    }
    return std::nullopt;
}

bool PairedDevices::writeTokens(const Table& tokens) {
    return m_tokenStore.write(tokensItem, tableToJson(tokens));
}

PairedDevices::Table PairedDevices::readNames() const {
    return tableFromVariant(m_settings.value(namesItem)).value_or(Table{});
}

bool PairedDevices::writeNames(const Table& names) {
    m_settings.setValue(namesItem, tableToVariant(names));
    m_settings.sync();
    return m_settings.status() == QSettings::NoError;
}

}  // namespace kova
