#include "platform/secret/secret_store.h"
#include "platform/loader/library_loader.h"

#include <libsecret/secret.h>
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace tav {

namespace {

// libsecret, and the GLib calls that come with it (looked up through its handle).
#define TAV_SECRET_FUNCTIONS(X)                                                                    \
    X(secret_password_store_sync)                                                                  \
    X(secret_password_lookup_sync) X(secret_password_clear_sync) X(secret_password_free)           \
        X(g_cancellable_new) X(g_cancellable_cancel) X(g_object_unref) X(g_error_free)             \
            X(g_bus_get_sync) X(g_dbus_connection_set_exit_on_close)
struct {
    TAV_SECRET_FUNCTIONS(TAV_FUNCTION_POINTER)
} Secret;
#define TAV_SECRET_ENTRY(name) TAV_FUNCTION_ENTRY(Secret, name),
OptionalLibrary SecretLibrary{"the Secret Service (libsecret)",
                              {"libsecret-1.so.0", "libsecret-1.so"},
                              {TAV_SECRET_FUNCTIONS(TAV_SECRET_ENTRY)}};

// Tavrino's items carry one attribute, the key the settings file refers to.
const SecretSchema TavrinoSchema = {"org.tavrino.Tavrino.Secret",
                                    SECRET_SCHEMA_NONE,
                                    {{"key", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, {}}},
                                    0,
                                    nullptr,
                                    nullptr,
                                    nullptr,
                                    nullptr,
                                    nullptr,
                                    nullptr,
                                    nullptr};

bool TimedOutOnce = false;             // a call ran out of time: the service counts as gone
GDBusConnection *SessionBus = nullptr; // held for the whole run

SecretResult Unavailable(std::string reason) {
    return {SecretStatus::Unavailable, std::move(reason)};
}

bool SessionBusNamed() {
    const char *address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address)
        return true;
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat st {};
    return runtime && *runtime && ::stat((std::string(runtime) + "/bus").c_str(), &st) == 0;
}

// Cancels a call that has not finished when its time is up.
class Deadline {
public:
    Deadline() : cancellable_(Secret.g_cancellable_new()) {
        watcher_ = std::thread([this] {
            std::unique_lock<std::mutex> lock(mutex_);
            if (!ended_.wait_for(lock, std::chrono::milliseconds(kSecretStoreTimeoutMs),
                                 [this] { return finished_; })) {
                expired_ = true;
                Secret.g_cancellable_cancel(cancellable_);
            }
        });
    }
    ~Deadline() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            finished_ = true;
        }
        ended_.notify_one();
        watcher_.join();
        Secret.g_object_unref(cancellable_);
    }
    GCancellable *Cancellable() const { return cancellable_; }
    // After the call: true when it was cut short.
    bool Expired() {
        std::lock_guard<std::mutex> lock(mutex_);
        return expired_;
    }

private:
    GCancellable *cancellable_;
    std::mutex mutex_;
    std::condition_variable ended_;
    bool finished_ = false;
    bool expired_ = false;
    std::thread watcher_;
};

// Whether a call may go to the service at all; the reason when not.
bool Reachable(std::string &reason) {
    if (TimedOutOnce) {
        reason = "the Secret Service did not answer in time";
        return false;
    }
    if (!LoadOptionalLibrary(SecretLibrary)) {
        reason = "libsecret is not installed";
        return false;
    }
    // Without a session bus GLib would try to launch one of its own: there is no service.
    if (!SessionBusNamed()) {
        reason = "no Secret Service answered: there is no session bus";
        return false;
    }
    if (!SessionBus) {
        Deadline deadline;
        GError *error = nullptr;
        SessionBus = Secret.g_bus_get_sync(G_BUS_TYPE_SESSION, deadline.Cancellable(), &error);
        if (!SessionBus) {
            TimedOutOnce = deadline.Expired();
            if (error)
                Secret.g_error_free(error);
            reason = "no Secret Service answered: the session bus cannot be reached";
            return false;
        }
        // The bus going away must end the secrets, never Tavrino.
        Secret.g_dbus_connection_set_exit_on_close(SessionBus, FALSE);
    }
    return true;
}

// The reason for a failed call, and the end of the service for this run when it was
// the deadline that ended it.
SecretResult Failed(Deadline &deadline, GError *error) {
    if (error)
        Secret.g_error_free(error);
    if (deadline.Expired()) {
        TimedOutOnce = true;
        return Unavailable("the Secret Service did not answer in time");
    }
    return Unavailable("no Secret Service answered");
}

} // namespace

SecretResult StoreSecret(const std::string &key, const std::string &label,
                         const std::string &value) {
    std::string reason;
    if (!Reachable(reason))
        return Unavailable(reason);
    Deadline deadline;
    GError *error = nullptr;
    const gboolean stored = Secret.secret_password_store_sync(
        &TavrinoSchema, SECRET_COLLECTION_DEFAULT, label.c_str(), value.c_str(),
        deadline.Cancellable(), &error, "key", key.c_str(), nullptr);
    if (!stored || error)
        return Failed(deadline, error);
    return {SecretStatus::Done, {}};
}

SecretResult LookUpSecret(const std::string &key, std::string &value) {
    value.clear();
    std::string reason;
    if (!Reachable(reason))
        return Unavailable(reason);
    Deadline deadline;
    GError *error = nullptr;
    gchar *found = Secret.secret_password_lookup_sync(&TavrinoSchema, deadline.Cancellable(),
                                                      &error, "key", key.c_str(), nullptr);
    if (error) {
        if (found)
            Secret.secret_password_free(found);
        return Failed(deadline, error);
    }
    if (!found)
        return {SecretStatus::NotFound, {}};
    value = found;
    Secret.secret_password_free(found); // it wipes the copy it made
    return {SecretStatus::Done, {}};
}

SecretResult ForgetSecret(const std::string &key) {
    std::string reason;
    if (!Reachable(reason))
        return Unavailable(reason);
    Deadline deadline;
    GError *error = nullptr;
    Secret.secret_password_clear_sync(&TavrinoSchema, deadline.Cancellable(), &error, "key",
                                      key.c_str(), nullptr);
    if (error)
        return Failed(deadline, error);
    return {SecretStatus::Done, {}};
}

void ResetSecretStore() {
    TimedOutOnce = false;
}

} // namespace tav
