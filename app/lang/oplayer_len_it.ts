<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it">
<context>
    <name>LoginDialog</name>
    <message>
        <source>slpash</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>OCDlgAbout</name>
    <message>
        <source>Version </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New Version </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copyright (C) %1. All rights reserved.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dialog</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>OCDlgClose</name>
    <message>
        <source>Dialog</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ORVA</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Are you sure you want to close?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Don&apos;t ask me again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>OCDlgConfig</name>
    <message>
        <source>Configuration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please enter a value greater than to 5.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please enter an interval number of 3600 or less.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Path</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Player Capture Masking</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Masking image success</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OCDlgConfig</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Application</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>General</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Video</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Skin</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Default Skin</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Gray-Orange</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Blue-Sky</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Black-Red</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Navy-Sky</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Language</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Default Language</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>English</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Korean</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Traditional Chinese</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Italian</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Japanese</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Display</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Basic Display</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Display recommended by the operating system.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>High Quality Display (Using OpenGL &amp;&amp; GPU)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recommended if you have an external graphics card.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Auto</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Auto Login</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Auto Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tools</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Masking Tool</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change all to default path</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Default Path (capture, mp4)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Streaming Backup Path</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Schedule Backup Path</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File Backup Path</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Display Text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Site Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Channel Title</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mode (Live or PlayBack)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Date / Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>FPS (Date / Time must be checked)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resolution</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>D-Zoom Status</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PTZ Status</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ratio</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Default Screen Ratio</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Native</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>4:3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>16:9</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fill the Image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Space</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Top Space :</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bottom Space :</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Left Space :</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Right Space :</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cell Space :</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>px</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Title</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Font Size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Small</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Normal</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Big</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bigger1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bigger2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bigger3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sequence</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Interval</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sec (5~3600)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>OCInfoPanel</name>
    <message>
        <source>Information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Play Event</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>End Event</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Relay On</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Relay Off</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Expand Information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Channel Information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Site Name :</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Site IP :</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Channel Number :</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Channel Name :</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>First Event Information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Event Type :</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Event Time :</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Live Stream Information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Plate : </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Type :</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Thermal AVG : </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Thermal MIN : </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Thermal MAX : </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Temperature</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Humidity :</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tvoc</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CO2 :</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PM2.5 :</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PM10 :</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Latitude : </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Longitude :</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Device Status</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IP Address :</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CPU :</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Memory :</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disk :</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Network Status</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>BPS : </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CPS :</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PPS :</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>RTT :</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connected : </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>View Device Details</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Smart Event Popup</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>OCMsgBox</name>
    <message>
        <source>Don&apos;t show this message again</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>OCScreenMenu</name>
    <message>
        <source>PTZ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>D-Zoom</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Capture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Print</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Analysis</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Area Selection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Motion</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sensor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>OCScreenMenuSub</name>
    <message>
        <source>OCScreenMenuSub</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>10sec Ago</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rewind Speed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Back Frame</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Play</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Forward Frame</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fast Speed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>10sec Later</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>D-Zoom</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Capture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recording</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pause</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>OPlayer</name>
    <message>
        <source>Player</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Backup Player</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add Tab</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Layout Sequence</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Audio</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Configuration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Maximize</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File Drive List</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TTX</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IDX</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create Timetable</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File Password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File List</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>One</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Multi</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 Screen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>4 Screen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>9 Screen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>16 Screen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>View All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Previous Screen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Next Screen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Full Screen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Channel Sequence</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Revert Mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>2016-01-01</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>hh:mm:ss</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>First Play</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last Play</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>AVI Convertor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Go to</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>x0</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rewind Speed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Back Frame</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Forword Frame</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fast Speed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wait...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TimeoutMsg</name>
    <message>
        <source>Message</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ocmsgbox</name>
    <message>
        <source>Message</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Don&apos;t show this message again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
