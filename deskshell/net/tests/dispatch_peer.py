"""An independent dispatch service peer for the tests: Debian's python3-thrift
serving the service definition's Python code on 127.0.0.1 and a free port.
It prints the port on the first line, then answers each text method with
"py:<method>:<argument>" until its standard input closes."""
import sys
import threading

from thrift.protocol import TBinaryProtocol
from thrift.transport import TSocket, TTransport

from AuditDispatchService import AuditDispatchService


class Handler:
    def _text(self, method, argument):
        return "py:" + method + ":" + argument

    def LoginIn(self, reqData):
        return self._text("LoginIn", reqData)

    def ValuationOrder(self, reqData):
        return self._text("ValuationOrder", reqData)

    def GetTransResultRequest(self, reqData):
        return self._text("GetTransResultRequest", reqData)

    def PcbTransRequest(self, reqData):
        return self._text("PcbTransRequest", reqData)


def serve(listener, processor):
    while True:
        client = listener.accept()
        transport = TTransport.TBufferedTransport(client)
        protocol = TBinaryProtocol.TBinaryProtocol(transport, strictRead=True, strictWrite=True)
        try:
            while True:
                processor.process(protocol, protocol)
        except TTransport.TTransportException:
            pass
        transport.close()


def main():
    listener = TSocket.TServerSocket(host="127.0.0.1", port=0)
    listener.listen()
    port = listener.handle.getsockname()[1]
    processor = AuditDispatchService.Processor(Handler())
    threading.Thread(target=serve, args=(listener, processor), daemon=True).start()
    print(port, flush=True)
    sys.stdin.read()


if __name__ == "__main__":
    main()
