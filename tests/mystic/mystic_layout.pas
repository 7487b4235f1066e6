{ Prints the places of the Mystic BBS 1.10 record fields the door reads, as
  Free Pascal lays the records out, in the form mystic_layout_dump prints
  the door's own tables; the test compares the two.

  The records are declared here after Mystic 1.10's records.pas (RecConfig,
  ChatRec, NodeMsgRec; field names as the host gives them, runs of fields
  of one type written together), with the compiler settings the host builds
  them with: packed records, short strings. }
program mystic_layout;

{$MODE DELPHI}
{$PACKRECORDS 1}
{$LONGSTRINGS OFF}

type
  Word = System.Word;
  Integer = SmallInt;

  EchoAddress = record
    Zone, Net, Node, Point: Word;
  end;

  OptionalField = record
    Ask: Boolean;
    Desc: String[12];
    iType, iField, iMax: Byte;
  end;

  RecConfig = record
    DataChanged: String[8];
    SystemCalls, UserIdxPos: LongInt;
    SystemPath, DataPath, LogsPath, MsgsPath, AttachPath, ScriptPath, QwkPath, SemaPath,
      InboundPath, MenuPath, TextPath, OutboundPath: String[80];
    BBSName, SysopName: String[30];
    SysopPW, SystemPW: String[15];
    FeedbackTo: String[30];
    Inactivity: Word;
    DefStartMenu, UNUSED, DefThemeFile: String[20];
    DefTermMode, DefScreenSize, DefScreenCols, ChatStart, ChatEnd: Byte;
    ChatFeedback, ChatLogging: Boolean;
    AcsSysop: String[30];
    LoginTime, LoginAttempts, PWAttempts: Byte;
    PWChange: Word;
    PWInquiry, UseMatrix: Boolean;
    MatrixMenu: String[20];
    MatrixPW: String[15];
    MatrixAcs, AcsInvisLogin, AcsSeeInvis, AcsMultiLogin: String[30];
    SysopMacro: array[1..8] of String[60];
    UseStatusBar: Boolean;
    StatusColor1, StatusColor2, StatusColor3: Byte;
    AllowNewUsers: Boolean;
    NewUserSec: SmallInt;
    NewUserPW: String[15];
    NewUserEMail: Boolean;
    StartMGroup, StartFGroup: Word;
    UseUSAPhone: Boolean;
    UserNameFormat, UserDateType, UserEditorType, UserHotKeys, UserFullChat, UserFileList,
      UserReadType, UserMailIndex, UserReadIndex, UserQuoteWin, UserProtocol: Byte;
    AskTheme, AskRealName, AskAlias, AskStreet, AskCityState, AskZipCode, AskHomePhone,
      AskDataPhone, AskBirthdate, AskGender, AskEmail, AskUserNote, AskScreenSize,
      AskScreenCols: Boolean;
    Optional: array[1..10] of OptionalField;
    MCompress: Boolean;
    MColumns: Byte;
    MShowHeader, MShowBases: Boolean;
    MaxAutoSig: Byte;
    Origin: String[50];
    NetCrash, NetHold, NetKillSent: Boolean;
    ColorQuote, ColorText, ColorTear, ColorOrigin, ColorKludge: Byte;
    AcsExtReply, AcsFileAttach, AcsNodeLookup: String[30];
    FSEditor: Boolean;
    FSCommand: String[60];
    NetAddress: array[1..30] of EchoAddress;
    NetPrimary: array[1..30] of Boolean;
    Res1: array[1..210] of Byte;
    NetDomain: array[1..30] of String[8];
    NetDesc: array[1..30] of String[25];
    qwkMaxBase, qwkMaxPacket: Word;
    qwkArchive: String[4];
    qwkBBSID: String[8];
    qwkWelcome, qwkNews, qwkGoodbye: String[80];
    FCompress: Boolean;
    FColumns: Byte;
    FShowHeader, FShowBases: Boolean;
    FDupeScan: Byte;
    UploadBase: Word;
    ImportDIZ: Boolean;
    FreeUL, FreeCDROM: LongInt;
    MaxFileDesc, FCommentLines, FCommentLen: Byte;
    FProtocol: Char;
    TestUploads: Boolean;
    TestPassLevel: Byte;
    TestCmdLine: String[80];
    AcsValidate, AcsSeeUnvalid, AcsDLUnvalid, AcsSeeFailed, AcsDLFailed: String[30];
    inetDomain: String[25];
    inetIPBlocking, inetLogging, inetSMTPUse: Boolean;
    inetSMTPPort, inetSMTPMax: Word;
    inetSMTPDupes: Byte;
    inetSMTPTimeOut: Word;
    inetPOP3Use: Boolean;
    inetPOP3Port, inetPOP3Max: Word;
    inetPOP3Dupes: Byte;
    inetPOP3Delete: Boolean;
    inetPOP3Timeout: Word;
    inetTNUse: Boolean;
    inetTNPort: Word;
    inetTNNodes, inetTNDupes: Byte;
    inetFTPUse: Boolean;
    inetFTPPort, inetFTPMax: Word;
    inetFTPDupes: Byte;
    inetFTPPortMin, inetFTPPortMax: Word;
    inetFTPPassive: Boolean;
    inetFTPTimeout: Word;
    inetNNTPUse: Boolean;
    inetNNTPPort, inetNNTPMax: Word;
    inetNNTPDupes: Byte;
    inetNNTPTimeOut: Word;
    inetTNHidden, ThemeOnStart: Boolean;
    StartCodePage: Byte;
    AcsSeeOffline: String[30];
    ForceNodeList: Boolean;
    inetInterface: String[23];
    inetBINKPUse: Boolean;
    inetBINKPPort, inetBINKPMax: Word;
    inetBINKPDupes: Byte;
    inetBINKPTimeOut: Word;
    inetBINKPCram5: Boolean;
    QwkNetMenu: String[20];
    inetFTPHideQWK: Boolean;
    Reserved: array[1..756] of Char;
  end;

  ChatRec = record
    Active: Boolean;
    Name: String[30];
    Action: String[40];
    Location: String[30];
    Gender: Char;
    Age: Byte;
    Baud: String[6];
    Invisible, Available, InChat: Boolean;
    Room: Byte;
  end;

  NodeMsgRec = record
    FromNode: Byte;
    FromWho, ToWho: String[30];
    Message: String[250];
    MsgType, Room: Byte;
  end;

var
  Config: RecConfig;
  Chat: ChatRec;
  Msg: NodeMsgRec;

procedure Show(const RecordName, FieldName: String; Base, Field: Pointer; Bytes: SizeInt);
begin
  WriteLn(RecordName, '.', FieldName, ' ', PtrUInt(Field) - PtrUInt(Base), ' ', Bytes);
end;

begin
  WriteLn('RecConfig ', SizeOf(RecConfig));
  Show('RecConfig', 'DataChanged', @Config, @Config.DataChanged, SizeOf(Config.DataChanged));
  Show('RecConfig', 'SystemPath', @Config, @Config.SystemPath, SizeOf(Config.SystemPath));
  Show('RecConfig', 'DataPath', @Config, @Config.DataPath, SizeOf(Config.DataPath));
  Show('RecConfig', 'BBSName', @Config, @Config.BBSName, SizeOf(Config.BBSName));
  Show('RecConfig', 'inetTNNodes', @Config, @Config.inetTNNodes, SizeOf(Config.inetTNNodes));
  WriteLn('ChatRec ', SizeOf(ChatRec));
  Show('ChatRec', 'Active', @Chat, @Chat.Active, SizeOf(Chat.Active));
  Show('ChatRec', 'Name', @Chat, @Chat.Name, SizeOf(Chat.Name));
  Show('ChatRec', 'Action', @Chat, @Chat.Action, SizeOf(Chat.Action));
  Show('ChatRec', 'Location', @Chat, @Chat.Location, SizeOf(Chat.Location));
  Show('ChatRec', 'Gender', @Chat, @Chat.Gender, SizeOf(Chat.Gender));
  Show('ChatRec', 'Age', @Chat, @Chat.Age, SizeOf(Chat.Age));
  Show('ChatRec', 'Baud', @Chat, @Chat.Baud, SizeOf(Chat.Baud));
  Show('ChatRec', 'Invisible', @Chat, @Chat.Invisible, SizeOf(Chat.Invisible));
  Show('ChatRec', 'Available', @Chat, @Chat.Available, SizeOf(Chat.Available));
  Show('ChatRec', 'InChat', @Chat, @Chat.InChat, SizeOf(Chat.InChat));
  Show('ChatRec', 'Room', @Chat, @Chat.Room, SizeOf(Chat.Room));
  WriteLn('NodeMsgRec ', SizeOf(NodeMsgRec));
  Show('NodeMsgRec', 'FromNode', @Msg, @Msg.FromNode, SizeOf(Msg.FromNode));
  Show('NodeMsgRec', 'FromWho', @Msg, @Msg.FromWho, SizeOf(Msg.FromWho));
  Show('NodeMsgRec', 'ToWho', @Msg, @Msg.ToWho, SizeOf(Msg.ToWho));
  Show('NodeMsgRec', 'Message', @Msg, @Msg.Message, SizeOf(Msg.Message));
  Show('NodeMsgRec', 'MsgType', @Msg, @Msg.MsgType, SizeOf(Msg.MsgType));
  Show('NodeMsgRec', 'Room', @Msg, @Msg.Room, SizeOf(Msg.Room));
end.
