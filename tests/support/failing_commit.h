// Makes the next commits of the program's connection fail, as a full disk
// or a lost lock would: SQLite turns each of them into a rollback. Every
// commit counts, a single statement outside a transaction included, so the
// object is made just before the save under test. The hook goes with the
// object.
#pragma once

struct sqlite3;

namespace ondi::test {

class CommitsEnEchec final
{
public:
    // On the open connection (ConnexionBDD()).
    explicit CommitsEnEchec(int nombre = 1);
    ~CommitsEnEchec();
    CommitsEnEchec(const CommitsEnEchec &) = delete;
    CommitsEnEchec &operator=(const CommitsEnEchec &) = delete;

    // The failures not used yet: 0 once the save under test tried to commit.
    int restants() const { return m_restants; }

private:
    static int refuser(void *objet);

    sqlite3 *m_handle = nullptr;
    int m_restants = 0;
};

} // namespace ondi::test
