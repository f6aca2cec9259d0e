#pragma once

#include <optional>

#include <QMap>
#include <QSettings>
#include <QString>

#include "platform/CredentialStore.h"

namespace kova {

// The two tables of paired phones, both keyed by the phone's device id: the device tokens
// (Base64 text) as one item of the credential store, and the display names in the user
// defaults. Each change rewrites a whole table.
class PairedDevices {
  public:
    using Table = QMap<QString, QString>;

    static constexpr auto tokensKey = "hub.pairedTokens";
    static constexpr auto namesKey = "hub.pairedNames";

    // `previousStore`, when given, is where an earlier session without a credential service
    // kept the token table.
    PairedDevices(CredentialStore& tokenStore, QSettings& settings,
                  CredentialStore* previousStore = nullptr);

    // Once at start: when the credential store holds no token table but an earlier
    // installation left one in the user defaults (or in the previous store), it is moved
    // into the credential store, so phones paired before keep working. The old copy is
    // removed only after the new one is written.
    void migrate();

    // The token table as stored now; nothing when the store did not answer, so that a caller
    // never writes back a table it could not read. A stored value that is not a map of text
    // to text reads as an empty table.
    std::optional<Table> readTokens() const;
    // All or nothing: when it returns false the stored table is the previous one.
    [[nodiscard]] bool writeTokens(const Table& tokens);

    // Empty when nothing is stored or the stored value is not a map of text to text.
    Table readNames() const;
    [[nodiscard]] bool writeNames(const Table& names);

    QString tokenStoreDescription() const { return m_tokenStore.description(); }

  private:
    bool migrateFrom(CredentialStore& store);
    bool migrateFromSettings();

    CredentialStore& m_tokenStore;
    QSettings& m_settings;
    CredentialStore* m_previousStore;
};

}  // namespace kova
