// The dispatch service of the online service. Every call carries one text
// (a JSON request envelope, or an order or file text) as field 1 and returns
// field 0. The order of the methods is the order of the generated interface.
service AuditDispatchService {
  i32 PushOrder(1: string orderTsk),
  string OrderQuery(1: i32 orderId),
  string ServiceQuery(1: string queryCondition),
  i32 PCBFileQuery(1: string pcbFile),
  i32 FileAnalyze(1: string fileData),
  string LoginIn(1: string reqData),
  string PcbTransRequest(1: string reqData),
  string GetTransResultRequest(1: string reqData),
  string ValuationOrder(1: string reqData)
}
