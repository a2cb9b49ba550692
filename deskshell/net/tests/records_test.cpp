/*
 * Checks how the service records behave as plain values: their defaults, their independence after
 * copying, their registration with Qt's meta-type system, and their passage through a queued
 * signal. The tests share no objects, but meta-type registration is process-wide. The tests that
 * depend on it therefore call RegisterServiceMetaTypes themselves, so each can run alone or in any
 * order.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMetaType>

#include "deskshell/net/ServiceRecords.h"
#include "net_test_support.h"

TEST(ServiceRecords, DefaultsOfTheRecords) {
    const ResultData result;
    // The result codes start at -1 and the counts at 0, so a code that was never filled in differs
    // from a stored 0.
    EXPECT_EQ(result.code, -1);
    EXPECT_EQ(result.gerberresult, -1);
    EXPECT_EQ(result.bomresult, -1);
    EXPECT_EQ(result.coordresult, -1);
    EXPECT_EQ(result.tipStatus, -1);
    EXPECT_EQ(result.pcbcount, 0);
    EXPECT_EQ(result.level, 0);
    EXPECT_TRUE(result.tipAppver.isEmpty());
    // isEmpty holds for a null QString too; this line requires the default to be an empty string
    // that was explicitly set.
    EXPECT_FALSE(result.tipAppver.isNull());
    EXPECT_TRUE(result.tipContents.isEmpty());
    EXPECT_TRUE(result.md5.isEmpty());

    const ImpedanceRequest request;
    // Unlike the other request numbers checked here, this one does not start at zero.
    EXPECT_EQ(request.calcutype, 1);
    EXPECT_EQ(request.incerse, 0);
    for (double value : {request.CEr, request.C1, request.T1, request.W2, request.Er4, request.impedance})
        EXPECT_EQ(value, 0.0);
    EXPECT_TRUE(request.unionuser.isEmpty());

    const ImpedanceResponse response;
    EXPECT_EQ(response.status, -1);
    EXPECT_EQ(response.impedance, 0.0);
    EXPECT_TRUE(response.incersevalue.isEmpty());

    const OperationRecorde record;
    // One sum covers four counters: if firstlogin alone started at 1, the sum would be 1.
    EXPECT_EQ(record.firstlogin + record.boardthick + record.impecalculation + record.impeexport, 0);
    EXPECT_TRUE(record.unionuser.isEmpty());
}

TEST(ServiceRecords, CopiesAreIndependent) {
    ImpedanceResponse first;
    first.incersevalue = {1.5, 2.5};
    ImpedanceResponse copy = first;
    // QVector shares its data between copies until one is written to. The append must detach the
    // copy, leaving two values in first and three in copy.
    copy.incersevalue.append(3.5);
    copy.msg = QStringLiteral("changed");
    EXPECT_EQ(first.incersevalue, (QVector<double>{1.5, 2.5}));
    EXPECT_TRUE(first.msg.isEmpty());

    ResultData result;
    result.tipContents = {QStringLiteral("a")};
    ResultData assigned;
    // Assigning to an existing record exercises the assignment operator, where the case above used
    // the copy constructor.
    assigned = result;
    assigned.tipContents.append(QStringLiteral("b"));
    EXPECT_EQ(result.tipContents.size(), 1);
    // The assignment to itself goes through a reference. An operator that cleared its target
    // before copying would lose both entries, "a" and "b", and the size would no longer be 2.
    ResultData& self = assigned;
    assigned = self;
    EXPECT_EQ(assigned.tipContents.size(), 2);
}

TEST(ServiceRecords, RegisteredUnderTheirNames) {
    RegisterServiceMetaTypes();
    // The second call checks that registering again is harmless: the names must still resolve
    // afterwards.
    RegisterServiceMetaTypes();
    for (const char* name : {"ResultData", "OrderInfoData", "OrderValuationResult", "OperationRecorde"}) {
        // The lookup is by run-time string and gives UnknownType for an unregistered name. Turning
        // the id back into a name also rules out that the name is merely an alias of a differently
        // named type.
        const int id = QMetaType::type(name);
        EXPECT_NE(id, QMetaType::UnknownType) << name;
        EXPECT_STREQ(QMetaType::typeName(id), name);
    }
}

TEST(ServiceRecords, ResultDataThroughAQueuedSignalArrivesEqual) {
    // A queued connection stores a copy of each argument through the meta-type system, so the type
    // has to be registered before the connect below.
    RegisterServiceMetaTypes();
    // Neighbouring fields get different values, such as pcbcount 3 and gerbercount 4, so a copy
    // that mixed them up would show. The values also differ from the defaults tested above, for
    // instance code 0 against -1, so a field that was not copied shows as well.
    ResultData sent;
    sent.pcbcount = 3;
    sent.gerbercount = 4;
    sent.gerberresult = 0;
    sent.bomresult = -10;
    sent.coordresult = 2;
    sent.level = 5;
    sent.md5 = QStringLiteral("0123456789abcdef0123456789abcdef");
    sent.gerberurl = QStringLiteral("/cache/tmpDownDir/x/gerber");
    sent.bomurl = QStringLiteral("https://files.invalid/bom.zip");
    sent.coordurl = QStringLiteral("https://files.invalid/coord.zip");
    sent.code = 0;
    sent.remainlogingcnt = 6;
    sent.remainlocktime = 7;
    sent.firstlogin = 1;
    // Text outside ASCII checks that the strings survive the copy intact.
    sent.customer = QStringLiteral("客服");
    sent.qq = QStringLiteral("10001");
    sent.technical = QStringLiteral("tech");
    sent.wx = QStringLiteral("wx-id");
    sent.usernum = QStringLiteral("U42");
    sent.username = QStringLiteral("张三");
    sent.tipAppver = QStringLiteral("2.0");
    sent.tipStatus = 1;
    sent.orderurl = QStringLiteral("https://order.invalid");
    sent.syncurl = QStringLiteral("https://sync.invalid");
    sent.dburl = QStringLiteral("https://db.invalid");
    sent.tipContents = {QStringLiteral("line 1"), QStringLiteral("line 2")};

    ResultRelay sender;
    ResultRelay receiver;
    // SIGNAL and SLOT signatures are matched as text at run time, so a mismatch compiles and
    // appears only as a failed connection.
    ASSERT_TRUE(QObject::connect(&sender, SIGNAL(Sent(ResultData)), &receiver, SLOT(Receive(ResultData)),
                                 Qt::QueuedConnection));
    Q_EMIT sender.Sent(sent);
    // The emission has only posted an event to this thread, and no event loop has run yet, so
    // nothing may have arrived.
    EXPECT_EQ(receiver.count, 0);
    QCoreApplication::processEvents();
    // Exactly one delivery is required before the received record is read; otherwise the
    // comparisons would run against an unfilled one.
    ASSERT_EQ(receiver.count, 1);
    // Comparing field by field makes a failure name the field that was lost. A field added to
    // ResultData needs a value above and a comparison here to be covered.
    const ResultData& got = receiver.received;
    EXPECT_EQ(got.pcbcount, sent.pcbcount);
    EXPECT_EQ(got.gerbercount, sent.gerbercount);
    EXPECT_EQ(got.gerberresult, sent.gerberresult);
    EXPECT_EQ(got.bomresult, sent.bomresult);
    EXPECT_EQ(got.coordresult, sent.coordresult);
    EXPECT_EQ(got.level, sent.level);
    EXPECT_EQ(got.md5, sent.md5);
    EXPECT_EQ(got.gerberurl, sent.gerberurl);
    EXPECT_EQ(got.bomurl, sent.bomurl);
    EXPECT_EQ(got.coordurl, sent.coordurl);
    EXPECT_EQ(got.code, sent.code);
    EXPECT_EQ(got.remainlogingcnt, sent.remainlogingcnt);
    EXPECT_EQ(got.remainlocktime, sent.remainlocktime);
    EXPECT_EQ(got.firstlogin, sent.firstlogin);
    EXPECT_EQ(got.customer, sent.customer);
    EXPECT_EQ(got.qq, sent.qq);
    EXPECT_EQ(got.technical, sent.technical);
    EXPECT_EQ(got.wx, sent.wx);
    EXPECT_EQ(got.usernum, sent.usernum);
    EXPECT_EQ(got.username, sent.username);
    EXPECT_EQ(got.tipAppver, sent.tipAppver);
    EXPECT_EQ(got.tipStatus, sent.tipStatus);
    EXPECT_EQ(got.orderurl, sent.orderurl);
    EXPECT_EQ(got.syncurl, sent.syncurl);
    EXPECT_EQ(got.dburl, sent.dburl);
    EXPECT_EQ(got.tipContents, sent.tipContents);
}
