<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>LoginDialog</name>
    <message>
        <source>slpash</source>
        <translation>slpash</translation>
    </message>
    <message>
        <source>User Name</source>
        <translation>User Name</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Auto Login</source>
        <translation>Auto Login</translation>
    </message>
    <message>
        <source>Save User Name</source>
        <translation>Save User Name</translation>
    </message>
</context>
<context>
    <name>NDWidget</name>
    <message>
        <source>D-ZOOM</source>
        <translation>D-ZOOM</translation>
    </message>
    <message>
        <source>PTZ</source>
        <translation>PTZ</translation>
    </message>
    <message>
        <source>Motion</source>
        <translation>Motion</translation>
    </message>
    <message>
        <source>Sensor</source>
        <translation>Sensor</translation>
    </message>
    <message>
        <source>No Data</source>
        <translation>No Data</translation>
    </message>
    <message>
        <source>Waiting for frames..</source>
        <translation>Waiting for frames..</translation>
    </message>
    <message>
        <source>PLAY</source>
        <translation>PLAY</translation>
    </message>
    <message>
        <source>PAUSE</source>
        <translation>PAUSE</translation>
    </message>
    <message>
        <source>LIVE</source>
        <translation>LIVE</translation>
    </message>
    <message>
        <source>No Channel</source>
        <translation>No Channel</translation>
    </message>
    <message>
        <source>Video Loss</source>
        <translation>Video Loss</translation>
    </message>
</context>
<context>
    <name>OCDisplayFrame</name>
    <message>
        <source>%1 was cut short: the recording ends here</source>
        <translation>%1 was cut short: the recording ends here</translation>
    </message>
    <message>
        <source>%1 was cut short after it was read</source>
        <translation>%1 was cut short after it was read</translation>
    </message>
    <message>
        <source>%1 was replaced: the recording ends here</source>
        <translation>%1 was replaced: the recording ends here</translation>
    </message>
    <message>
        <source>%1 was replaced</source>
        <translation>%1 was replaced</translation>
    </message>
    <message>
        <source>%1 was removed</source>
        <translation>%1 was removed</translation>
    </message>
    <message>
        <source>%1 cannot be read: trying again</source>
        <translation>%1 cannot be read: trying again</translation>
    </message>
    <message>
        <source>%1 left out: %2 plays its time</source>
        <translation>%1 left out: %2 plays its time</translation>
    </message>
    <message>
        <source>Damaged data skipped from %1 to %2</source>
        <translation>Damaged data skipped from %1 to %2</translation>
    </message>
    <message>
        <source>the start of the file</source>
        <translation>the start of the file</translation>
    </message>
    <message>
        <source>the end of the file</source>
        <translation>the end of the file</translation>
    </message>
    <message>
        <source>Maximum Channel</source>
        <translation>Maximum Channel</translation>
    </message>
    <message>
        <source>Supports up to %1 channels only.</source>
        <translation>Supports up to %1 channels only.</translation>
    </message>
    <message>
        <source>Player</source>
        <translation>Player</translation>
    </message>
    <message>
        <source>%1 cannot be played: channel %2, beyond the %3 channels the player shows.</source>
        <translation>%1 cannot be played: channel %2, beyond the %3 channels the player shows.</translation>
    </message>
    <message>
        <source>No Record</source>
        <translation>No Record</translation>
    </message>
    <message>
        <source>Maximum channel exceeded</source>
        <translation>Maximum channel exceeded</translation>
    </message>
    <message>
        <source>No Data</source>
        <translation>No Data</translation>
    </message>
    <message>
        <source>Bad File</source>
        <translation>Bad File</translation>
    </message>
    <message>
        <source>No Directory</source>
        <translation>No Directory</translation>
    </message>
    <message>
        <source>Channel control error(%1)</source>
        <translation>Channel control error(%1)</translation>
    </message>
    <message>
        <source>Unknown error(%1)</source>
        <translation>Unknown error(%1)</translation>
    </message>
    <message>
        <source>Password incorrect</source>
        <translation>Password incorrect</translation>
    </message>
    <message>
        <source>No permission</source>
        <translation>No permission</translation>
    </message>
    <message>
        <source>User count exceeded</source>
        <translation>User count exceeded</translation>
    </message>
    <message>
        <source>Try reconnecting</source>
        <translation>Try reconnecting</translation>
    </message>
    <message>
        <source>Try reconnecting P2P</source>
        <translation>Try reconnecting P2P</translation>
    </message>
    <message>
        <source>File password</source>
        <translation>File password</translation>
    </message>
    <message>
        <source>File password not matched.</source>
        <translation>File password not matched.</translation>
    </message>
    <message>
        <source>Invalid file</source>
        <translation>Invalid file</translation>
    </message>
    <message>
        <source>Invalid file.</source>
        <translation>Invalid file.</translation>
    </message>
    <message>
        <source>Capture</source>
        <translation>Capture</translation>
    </message>
    <message>
        <source>Error capture image</source>
        <translation>Error capture image</translation>
    </message>
    <message>
        <source>Capture image success</source>
        <translation>Capture image success</translation>
    </message>
    <message>
        <source>Image Masking</source>
        <translation>Image Masking</translation>
    </message>
    <message>
        <source>Close Channel(s)</source>
        <translation>Close Channel(s)</translation>
    </message>
    <message>
        <source>Do you want to close the selected channel(s)?</source>
        <translation>Do you want to close the selected channel(s)?</translation>
    </message>
    <message>
        <source>Access is denied. You do not have permission.</source>
        <translation>Access is denied. You do not have permission.</translation>
    </message>
    <message>
        <source>Motion</source>
        <translation>Motion</translation>
    </message>
    <message>
        <source>Sensor</source>
        <translation>Sensor</translation>
    </message>
    <message>
        <source>Panic!</source>
        <translation>Panic!</translation>
    </message>
    <message>
        <source>Video In</source>
        <translation>Video In</translation>
    </message>
    <message>
        <source>(2nd Stream)</source>
        <translation>(2nd Stream)</translation>
    </message>
    <message>
        <source>Protected Mode</source>
        <translation>Protected Mode</translation>
    </message>
    <message>
        <source>Damaged sound skipped from %1 to %2</source>
        <translation>Damaged sound skipped from %1 to %2</translation>
    </message>
</context>
<context>
    <name>OCDlgAbout</name>
    <message>
        <source>Version </source>
        <translation>Version </translation>
    </message>
    <message>
        <source>New Version </source>
        <translation>New Version </translation>
    </message>
    <message>
        <source>Copyright (C) %1. All rights reserved.</source>
        <translation>Copyright (C) %1. All rights reserved.</translation>
    </message>
    <message>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
    <message>
        <source>About</source>
        <translation>About</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Credits</source>
        <translation>Credits</translation>
    </message>
</context>
<context>
    <name>OCDlgAviConvertor</name>
    <message>
        <source>Stopped</source>
        <translation>Stopped</translation>
    </message>
    <message>
        <source>time table rebuilt, the damaged one kept as %1</source>
        <translation>time table rebuilt, the damaged one kept as %1</translation>
    </message>
    <message>
        <source>Cannot open file</source>
        <translation>Cannot open file</translation>
    </message>
    <message>
        <source>Invalid file</source>
        <translation>Invalid file</translation>
    </message>
    <message>
        <source>Encrypted</source>
        <translation>Encrypted</translation>
    </message>
    <message>
        <source>Invalid or missing ttx file</source>
        <translation>Invalid or missing ttx file</translation>
    </message>
    <message>
        <source>Export failed</source>
        <translation>Export failed</translation>
    </message>
    <message>
        <source>Select files to delete</source>
        <translation>Select files to delete</translation>
    </message>
    <message>
        <source>Select the file you want to convert</source>
        <translation>Select the file you want to convert</translation>
    </message>
    <message>
        <source>Convert Stop</source>
        <translation>Convert Stop</translation>
    </message>
    <message>
        <source>Converting...</source>
        <translation>Converting...</translation>
    </message>
    <message>
        <source>AVI Convert</source>
        <translation>AVI Convert</translation>
    </message>
    <message>
        <source>Convert Failed</source>
        <translation>Convert Failed</translation>
    </message>
    <message>
        <source>Convert Success</source>
        <translation>Convert Success</translation>
    </message>
    <message>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
    <message>
        <source>AVI Convertor</source>
        <translation>AVI Convertor</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Drive List</source>
        <translation>Drive List</translation>
    </message>
    <message>
        <source>Backup File List</source>
        <translation>Backup File List</translation>
    </message>
    <message>
        <source>Create TTX File</source>
        <translation>Create TTX File</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Select All</translation>
    </message>
    <message>
        <source>Selected File List</source>
        <translation>Selected File List</translation>
    </message>
    <message>
        <source>File Name</source>
        <translation>File Name</translation>
    </message>
    <message>
        <source>Password Status</source>
        <translation>Password Status</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Delete All</source>
        <translation>Delete All</translation>
    </message>
    <message>
        <source>Selected File Convert</source>
        <translation>Selected File Convert</translation>
    </message>
    <message>
        <source>%1 cannot be read: trying again</source>
        <translation>%1 cannot be read: trying again</translation>
    </message>
    <message>
        <source>%1 was removed</source>
        <translation>%1 was removed</translation>
    </message>
    <message>
        <source>Convert ended early</source>
        <translation>Convert ended early</translation>
    </message>
</context>
<context>
    <name>OCDlgCaptureMasking</name>
    <message>
        <source>Import Image</source>
        <translation>Import Image</translation>
    </message>
    <message>
        <source>All files (*.*)</source>
        <translation>All files (*.*)</translation>
    </message>
    <message>
        <source>Player Capture Masking</source>
        <translation>Player Capture Masking</translation>
    </message>
    <message>
        <source>The image could not be saved to %1.</source>
        <translation>The image could not be saved to %1.</translation>
    </message>
    <message>
        <source>Save Image</source>
        <translation>Save Image</translation>
    </message>
    <message>
        <source>Image Files(*.png)</source>
        <translation>Image Files(*.png)</translation>
    </message>
    <message>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
    <message>
        <source>Capture Masking</source>
        <translation>Capture Masking</translation>
    </message>
    <message>
        <source>Image Setting</source>
        <translation>Image Setting</translation>
    </message>
    <message>
        <source>blur : </source>
        <translation>blur : </translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>Revert</source>
        <translation>Revert</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>100%</source>
        <translation>100%</translation>
    </message>
    <message>
        <source>50%</source>
        <translation>50%</translation>
    </message>
    <message>
        <source>30%</source>
        <translation>30%</translation>
    </message>
    <message>
        <source>20%</source>
        <translation>20%</translation>
    </message>
    <message>
        <source>10%</source>
        <translation>10%</translation>
    </message>
</context>
<context>
    <name>OCDlgClose</name>
    <message>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
    <message>
        <source>ORVA</source>
        <translation>ORVA</translation>
    </message>
    <message>
        <source>Are you sure you want to close?</source>
        <translation>Are you sure you want to close?</translation>
    </message>
    <message>
        <source>Don&apos;t ask me again</source>
        <translation>Don&apos;t ask me again</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>OCDlgConfig</name>
    <message>
        <source>Configuration</source>
        <translation>Configuration</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Please enter a value greater than to 5.</source>
        <translation>Please enter a value greater than to 5.</translation>
    </message>
    <message>
        <source>Please enter an interval number of 3600 or less.</source>
        <translation>Please enter an interval number of 3600 or less.</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>Path</translation>
    </message>
    <message>
        <source>Player Capture Masking</source>
        <translation>Player Capture Masking</translation>
    </message>
    <message>
        <source>Masking image success</source>
        <translation>Masking image success</translation>
    </message>
    <message>
        <source>OCDlgConfig</source>
        <translation>OCDlgConfig</translation>
    </message>
    <message>
        <source>Application</source>
        <translation>Application</translation>
    </message>
    <message>
        <source>General</source>
        <translation>General</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>Video</translation>
    </message>
    <message>
        <source>Skin</source>
        <translation>Skin</translation>
    </message>
    <message>
        <source>Default Skin</source>
        <translation>Default Skin</translation>
    </message>
    <message>
        <source>Gray-Orange</source>
        <translation>Gray-Orange</translation>
    </message>
    <message>
        <source>Blue-Sky</source>
        <translation>Blue-Sky</translation>
    </message>
    <message>
        <source>Black-Red</source>
        <translation>Black-Red</translation>
    </message>
    <message>
        <source>Navy-Sky</source>
        <translation>Navy-Sky</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>Default Language</source>
        <translation>Default Language</translation>
    </message>
    <message>
        <source>English</source>
        <translation>English</translation>
    </message>
    <message>
        <source>Korean</source>
        <translation>Korean</translation>
    </message>
    <message>
        <source>Traditional Chinese</source>
        <translation>Traditional Chinese</translation>
    </message>
    <message>
        <source>Italian</source>
        <translation>Italian</translation>
    </message>
    <message>
        <source>Japanese</source>
        <translation>Japanese</translation>
    </message>
    <message>
        <source>Display</source>
        <translation>Display</translation>
    </message>
    <message>
        <source>Basic Display</source>
        <translation>Basic Display</translation>
    </message>
    <message>
        <source>Display recommended by the operating system.</source>
        <translation>Display recommended by the operating system.</translation>
    </message>
    <message>
        <source>High Quality Display (Using OpenGL &amp;&amp; GPU)</source>
        <translation>High Quality Display (Using OpenGL &amp;&amp; GPU)</translation>
    </message>
    <message>
        <source>Recommended if you have an external graphics card.</source>
        <translation>Recommended if you have an external graphics card.</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>Auto Login</source>
        <translation>Auto Login</translation>
    </message>
    <message>
        <source>Auto Close</source>
        <translation>Auto Close</translation>
    </message>
    <message>
        <source>Tools</source>
        <translation>Tools</translation>
    </message>
    <message>
        <source>Masking Tool</source>
        <translation>Masking Tool</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>Change all to default path</source>
        <translation>Change all to default path</translation>
    </message>
    <message>
        <source>Default Path (capture, mp4)</source>
        <translation>Default Path (capture, mp4)</translation>
    </message>
    <message>
        <source>Streaming Backup Path</source>
        <translation>Streaming Backup Path</translation>
    </message>
    <message>
        <source>Schedule Backup Path</source>
        <translation>Schedule Backup Path</translation>
    </message>
    <message>
        <source>File Backup Path</source>
        <translation>File Backup Path</translation>
    </message>
    <message>
        <source>Display Text</source>
        <translation>Display Text</translation>
    </message>
    <message>
        <source>Site Name</source>
        <translation>Site Name</translation>
    </message>
    <message>
        <source>Channel Title</source>
        <translation>Channel Title</translation>
    </message>
    <message>
        <source>Mode (Live or PlayBack)</source>
        <translation>Mode (Live or PlayBack)</translation>
    </message>
    <message>
        <source>Date / Time</source>
        <translation>Date / Time</translation>
    </message>
    <message>
        <source>FPS (Date / Time must be checked)</source>
        <translation>FPS (Date / Time must be checked)</translation>
    </message>
    <message>
        <source>Resolution</source>
        <translation>Resolution</translation>
    </message>
    <message>
        <source>D-Zoom Status</source>
        <translation>D-Zoom Status</translation>
    </message>
    <message>
        <source>PTZ Status</source>
        <translation>PTZ Status</translation>
    </message>
    <message>
        <source>Ratio</source>
        <translation>Ratio</translation>
    </message>
    <message>
        <source>Default Screen Ratio</source>
        <translation>Default Screen Ratio</translation>
    </message>
    <message>
        <source>Native</source>
        <translation>Native</translation>
    </message>
    <message>
        <source>4:3</source>
        <translation>4:3</translation>
    </message>
    <message>
        <source>16:9</source>
        <translation>16:9</translation>
    </message>
    <message>
        <source>Fill the Image</source>
        <translation>Fill the Image</translation>
    </message>
    <message>
        <source>Space</source>
        <translation>Space</translation>
    </message>
    <message>
        <source>Top Space :</source>
        <translation>Top Space :</translation>
    </message>
    <message>
        <source>Bottom Space :</source>
        <translation>Bottom Space :</translation>
    </message>
    <message>
        <source>Left Space :</source>
        <translation>Left Space :</translation>
    </message>
    <message>
        <source>Right Space :</source>
        <translation>Right Space :</translation>
    </message>
    <message>
        <source>Cell Space :</source>
        <translation>Cell Space :</translation>
    </message>
    <message>
        <source>px</source>
        <translation>px</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>Font Size</source>
        <translation>Font Size</translation>
    </message>
    <message>
        <source>Small</source>
        <translation>Small</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>Big</source>
        <translation>Big</translation>
    </message>
    <message>
        <source>Bigger1</source>
        <translation>Bigger1</translation>
    </message>
    <message>
        <source>Bigger2</source>
        <translation>Bigger2</translation>
    </message>
    <message>
        <source>Bigger3</source>
        <translation>Bigger3</translation>
    </message>
    <message>
        <source>Sequence</source>
        <translation>Sequence</translation>
    </message>
    <message>
        <source>Interval</source>
        <translation>Interval</translation>
    </message>
    <message>
        <source>Sec (5~3600)</source>
        <translation>Sec (5~3600)</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>OCDlgLogin</name>
    <message>
        <source>Warning</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>The user name or password is incorrect.</source>
        <translation>The user name or password is incorrect.</translation>
    </message>
</context>
<context>
    <name>OCInfoPanel</name>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Play Event</source>
        <translation>Play Event</translation>
    </message>
    <message>
        <source>End Event</source>
        <translation>End Event</translation>
    </message>
    <message>
        <source>Relay On</source>
        <translation>Relay On</translation>
    </message>
    <message>
        <source>Relay Off</source>
        <translation>Relay Off</translation>
    </message>
    <message>
        <source>Expand Information</source>
        <translation>Expand Information</translation>
    </message>
    <message>
        <source>Channel Information</source>
        <translation>Channel Information</translation>
    </message>
    <message>
        <source>Site Name :</source>
        <translation>Site Name :</translation>
    </message>
    <message>
        <source>Site IP :</source>
        <translation>Site IP :</translation>
    </message>
    <message>
        <source>Channel Number :</source>
        <translation>Channel Number :</translation>
    </message>
    <message>
        <source>Channel Name :</source>
        <translation>Channel Name :</translation>
    </message>
    <message>
        <source>First Event Information</source>
        <translation>First Event Information</translation>
    </message>
    <message>
        <source>Event Type :</source>
        <translation>Event Type :</translation>
    </message>
    <message>
        <source>Event Time :</source>
        <translation>Event Time :</translation>
    </message>
    <message>
        <source>Live Stream Information</source>
        <translation>Live Stream Information</translation>
    </message>
    <message>
        <source>Plate : </source>
        <translation>Plate : </translation>
    </message>
    <message>
        <source>Type :</source>
        <translation>Type :</translation>
    </message>
    <message>
        <source>Thermal AVG : </source>
        <translation>Thermal AVG : </translation>
    </message>
    <message>
        <source>Thermal MIN : </source>
        <translation>Thermal MIN : </translation>
    </message>
    <message>
        <source>Thermal MAX : </source>
        <translation>Thermal MAX : </translation>
    </message>
    <message>
        <source>Temperature</source>
        <translation>Temperature</translation>
    </message>
    <message>
        <source>Humidity :</source>
        <translation>Humidity :</translation>
    </message>
    <message>
        <source>Tvoc</source>
        <translation>Tvoc</translation>
    </message>
    <message>
        <source>CO2 :</source>
        <translation>CO2 :</translation>
    </message>
    <message>
        <source>PM2.5 :</source>
        <translation>PM2.5 :</translation>
    </message>
    <message>
        <source>PM10 :</source>
        <translation>PM10 :</translation>
    </message>
    <message>
        <source>Latitude : </source>
        <translation>Latitude : </translation>
    </message>
    <message>
        <source>Longitude :</source>
        <translation>Longitude :</translation>
    </message>
    <message>
        <source>Device Status</source>
        <translation>Device Status</translation>
    </message>
    <message>
        <source>IP Address :</source>
        <translation>IP Address :</translation>
    </message>
    <message>
        <source>CPU :</source>
        <translation>CPU :</translation>
    </message>
    <message>
        <source>Memory :</source>
        <translation>Memory :</translation>
    </message>
    <message>
        <source>Disk :</source>
        <translation>Disk :</translation>
    </message>
    <message>
        <source>Network Status</source>
        <translation>Network Status</translation>
    </message>
    <message>
        <source>BPS : </source>
        <translation>BPS : </translation>
    </message>
    <message>
        <source>CPS :</source>
        <translation>CPS :</translation>
    </message>
    <message>
        <source>PPS :</source>
        <translation>PPS :</translation>
    </message>
    <message>
        <source>RTT :</source>
        <translation>RTT :</translation>
    </message>
    <message>
        <source>Connected : </source>
        <translation>Connected : </translation>
    </message>
    <message>
        <source>View Device Details</source>
        <translation>View Device Details</translation>
    </message>
    <message>
        <source>Smart Event Popup</source>
        <translation>Smart Event Popup</translation>
    </message>
</context>
<context>
    <name>OCMsgBox</name>
    <message>
        <source>Don&apos;t show this message again</source>
        <translation>Don&apos;t show this message again</translation>
    </message>
</context>
<context>
    <name>OCScreenMenu</name>
    <message>
        <source>PTZ</source>
        <translation>PTZ</translation>
    </message>
    <message>
        <source>D-Zoom</source>
        <translation>D-Zoom</translation>
    </message>
    <message>
        <source>Capture</source>
        <translation>Capture</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Analysis</source>
        <translation>Analysis</translation>
    </message>
    <message>
        <source>Area Selection</source>
        <translation>Area Selection</translation>
    </message>
    <message>
        <source>Motion</source>
        <translation>Motion</translation>
    </message>
    <message>
        <source>Sensor</source>
        <translation>Sensor</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>OCScreenMenuSub</name>
    <message>
        <source>OCScreenMenuSub</source>
        <translation>OCScreenMenuSub</translation>
    </message>
    <message>
        <source>10sec Ago</source>
        <translation>10sec Ago</translation>
    </message>
    <message>
        <source>Rewind Speed</source>
        <translation>Rewind Speed</translation>
    </message>
    <message>
        <source>Back Frame</source>
        <translation>Back Frame</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>Forward Frame</source>
        <translation>Forward Frame</translation>
    </message>
    <message>
        <source>Fast Speed</source>
        <translation>Fast Speed</translation>
    </message>
    <message>
        <source>10sec Later</source>
        <translation>10sec Later</translation>
    </message>
    <message>
        <source>D-Zoom</source>
        <translation>D-Zoom</translation>
    </message>
    <message>
        <source>Capture</source>
        <translation>Capture</translation>
    </message>
    <message>
        <source>Recording</source>
        <translation>Recording</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
</context>
<context>
    <name>OCThumbWidget</name>
    <message>
        <source>ThumbLabel</source>
        <translation>ThumbLabel</translation>
    </message>
</context>
<context>
    <name>OPlayer</name>
    <message>
        <source>%1 export ended early</source>
        <translation>%1 export ended early</translation>
    </message>
    <message>
        <source>Player Capture</source>
        <translation>Player Capture</translation>
    </message>
    <message>
        <source>Capture image success</source>
        <translation>Capture image success</translation>
    </message>
    <message>
        <source>Error capture image</source>
        <translation>Error capture image</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>Recording</source>
        <translation>Recording</translation>
    </message>
    <message>
        <source>%1 export success</source>
        <translation>%1 export success</translation>
    </message>
    <message>
        <source>%1 was left out: its time table cannot be used</source>
        <translation>%1 was left out: its time table cannot be used</translation>
    </message>
    <message>
        <source>%1 export failed</source>
        <translation>%1 export failed</translation>
    </message>
    <message>
        <source>Cannot write to the folder %1</source>
        <translation>Cannot write to the folder %1</translation>
    </message>
    <message>
        <source>Player Capture Masking</source>
        <translation>Player Capture Masking</translation>
    </message>
    <message>
        <source>Masking image success</source>
        <translation>Masking image success</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>No Date</source>
        <translation>No Date</translation>
    </message>
    <message>
        <source>Restore to previous size</source>
        <translation>Restore to previous size</translation>
    </message>
    <message>
        <source>It is an encrypted file. Please enter your password.</source>
        <translation>It is an encrypted file. Please enter your password.</translation>
    </message>
    <message>
        <source>The damaged time tables of these recordings were made again:</source>
        <translation>The damaged time tables of these recordings were made again:</translation>
    </message>
    <message>
        <source>The damaged index files of these recordings were made again:</source>
        <translation>The damaged index files of these recordings were made again:</translation>
    </message>
    <message>
        <source>The damaged recording maps of these days were made again:</source>
        <translation>The damaged recording maps of these days were made again:</translation>
    </message>
    <message>
        <source>The damaged time tables of these recordings cannot be written: they are corrected for this session only:</source>
        <translation>The damaged time tables of these recordings cannot be written: they are corrected for this session only:</translation>
    </message>
    <message>
        <source>The damaged index files of these recordings cannot be written: they are corrected for this session only:</source>
        <translation>The damaged index files of these recordings cannot be written: they are corrected for this session only:</translation>
    </message>
    <message>
        <source>The damaged recording maps of these days cannot be written: they are corrected for this session only:</source>
        <translation>The damaged recording maps of these days cannot be written: they are corrected for this session only:</translation>
    </message>
    <message>
        <source>The folder %1 is no longer there.</source>
        <translation>The folder %1 is no longer there.</translation>
    </message>
    <message>
        <source>The recording %1 is no longer there.</source>
        <translation>The recording %1 is no longer there.</translation>
    </message>
    <message>
        <source>These recordings cannot be played:</source>
        <translation>These recordings cannot be played:</translation>
    </message>
    <message>
        <source>channel %1, beyond the %2 channels the player shows</source>
        <translation>channel %1, beyond the %2 channels the player shows</translation>
    </message>
    <message>
        <source>The folder %1 cannot be read: you have no permission to read it.</source>
        <translation>The folder %1 cannot be read: you have no permission to read it.</translation>
    </message>
    <message>
        <source>The build was cancelled: these recordings have no time table yet:</source>
        <translation>The build was cancelled: these recordings have no time table yet:</translation>
    </message>
    <message>
        <source>The time tables cannot be built now.</source>
        <translation>The time tables cannot be built now.</translation>
    </message>
    <message>
        <source>Player</source>
        <translation>Player</translation>
    </message>
    <message>
        <source>Backup Player</source>
        <translation>Backup Player</translation>
    </message>
    <message>
        <source>Add Tab</source>
        <translation>Add Tab</translation>
    </message>
    <message>
        <source>Layout Sequence</source>
        <translation>Layout Sequence</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>Audio</translation>
    </message>
    <message>
        <source>Configuration</source>
        <translation>Configuration</translation>
    </message>
    <message>
        <source>About</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>Minimize</translation>
    </message>
    <message>
        <source>Maximize</source>
        <translation>Maximize</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>File Drive List</source>
        <translation>File Drive List</translation>
    </message>
    <message>
        <source>TTX</source>
        <translation>TTX</translation>
    </message>
    <message>
        <source>IDX</source>
        <translation>IDX</translation>
    </message>
    <message>
        <source>Create Timetable</source>
        <translation>Create Timetable</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>File Password</source>
        <translation>File Password</translation>
    </message>
    <message>
        <source>File List</source>
        <translation>File List</translation>
    </message>
    <message>
        <source>One</source>
        <translation>One</translation>
    </message>
    <message>
        <source>Multi</source>
        <translation>Multi</translation>
    </message>
    <message>
        <source>1 Screen</source>
        <translation>1 Screen</translation>
    </message>
    <message>
        <source>4 Screen</source>
        <translation>4 Screen</translation>
    </message>
    <message>
        <source>9 Screen</source>
        <translation>9 Screen</translation>
    </message>
    <message>
        <source>16 Screen</source>
        <translation>16 Screen</translation>
    </message>
    <message>
        <source>View All</source>
        <translation>View All</translation>
    </message>
    <message>
        <source>Previous Screen</source>
        <translation>Previous Screen</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>Next Screen</source>
        <translation>Next Screen</translation>
    </message>
    <message>
        <source>Full Screen</source>
        <translation>Full Screen</translation>
    </message>
    <message>
        <source>Channel Sequence</source>
        <translation>Channel Sequence</translation>
    </message>
    <message>
        <source>Revert Mode</source>
        <translation>Revert Mode</translation>
    </message>
    <message>
        <source>2016-01-01</source>
        <translation>2016-01-01</translation>
    </message>
    <message>
        <source>hh:mm:ss</source>
        <translation>hh:mm:ss</translation>
    </message>
    <message>
        <source>First Play</source>
        <translation>First Play</translation>
    </message>
    <message>
        <source>Last Play</source>
        <translation>Last Play</translation>
    </message>
    <message>
        <source>AVI Convertor</source>
        <translation>AVI Convertor</translation>
    </message>
    <message>
        <source>Go to</source>
        <translation>Go to</translation>
    </message>
    <message>
        <source>x0</source>
        <translation>x0</translation>
    </message>
    <message>
        <source>Rewind Speed</source>
        <translation>Rewind Speed</translation>
    </message>
    <message>
        <source>Back Frame</source>
        <translation>Back Frame</translation>
    </message>
    <message>
        <source>Forword Frame</source>
        <translation>Forword Frame</translation>
    </message>
    <message>
        <source>Fast Speed</source>
        <translation>Fast Speed</translation>
    </message>
    <message>
        <source>Wait...</source>
        <translation>Wait...</translation>
    </message>
    <message>
        <source>Close all Channels</source>
        <translation>Close all Channels</translation>
    </message>
    <message>
        <source>Close the selected channels</source>
        <translation>Close the selected channels</translation>
    </message>
    <message>
        <source>D-Zoom</source>
        <translation>D-Zoom</translation>
    </message>
    <message>
        <source>Capture</source>
        <translation>Capture</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>Image recording (AVI)</source>
        <translation>Image recording (AVI)</translation>
    </message>
    <message>
        <source>Original image recording (MP4)</source>
        <translation>Original image recording (MP4)</translation>
    </message>
    <message>
        <source>File Convert</source>
        <translation>File Convert</translation>
    </message>
    <message>
        <source>Mode (Live or PlayBack)</source>
        <translation>Mode (Live or PlayBack)</translation>
    </message>
    <message>
        <source>Date/Time</source>
        <translation>Date/Time</translation>
    </message>
    <message>
        <source>Resolution</source>
        <translation>Resolution</translation>
    </message>
    <message>
        <source>FPS</source>
        <translation>FPS</translation>
    </message>
    <message>
        <source>Channel Title</source>
        <translation>Channel Title</translation>
    </message>
    <message>
        <source>Site Name</source>
        <translation>Site Name</translation>
    </message>
    <message>
        <source>Site Refresh</source>
        <translation>Site Refresh</translation>
    </message>
    <message>
        <source>Backup Start Set</source>
        <translation>Backup Start Set</translation>
    </message>
    <message>
        <source>Backup End Set</source>
        <translation>Backup End Set</translation>
    </message>
    <message>
        <source>Backup Clear</source>
        <translation>Backup Clear</translation>
    </message>
    <message>
        <source>Backup Open</source>
        <translation>Backup Open</translation>
    </message>
    <message>
        <source>View One Day</source>
        <translation>View One Day</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>View all</source>
        <translation>View all</translation>
    </message>
    <message>
        <source>Channel Function</source>
        <translation>Channel Function</translation>
    </message>
    <message>
        <source>Display Mode</source>
        <translation>Display Mode</translation>
    </message>
    <message>
        <source>Video Recording On/Off</source>
        <translation>Video Recording On/Off</translation>
    </message>
    <message>
        <source>Show Text</source>
        <translation>Show Text</translation>
    </message>
    <message>
        <source>Skin changed.</source>
        <translation>Skin changed.</translation>
    </message>
    <message>
        <source>Skin changes require redo.</source>
        <translation>Skin changes require redo.</translation>
    </message>
    <message>
        <source>Layout %1</source>
        <translation>Layout %1</translation>
    </message>
</context>
<context>
    <name>TimeoutMsg</name>
    <message>
        <source>Message</source>
        <translation>Message</translation>
    </message>
</context>
<context>
    <name>ocmsgbox</name>
    <message>
        <source>Message</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>Don&apos;t show this message again</source>
        <translation>Don&apos;t show this message again</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>ScaleText</name>
    <message>
        <source>%1s</source>
        <translation>%1s</translation>
    </message>
    <message>
        <source>%1m</source>
        <translation>%1m</translation>
    </message>
    <message>
        <source>%1H</source>
        <translation>%1H</translation>
    </message>
    <message>
        <source>%1D</source>
        <translation>%1D</translation>
    </message>
</context>
<context>
    <name>EngineReason</name>
    <message>
        <source>recording not readable</source>
        <translation>recording not readable</translation>
    </message>
    <message>
        <source>recording is empty</source>
        <translation>recording is empty</translation>
    </message>
    <message>
        <source>recording too small</source>
        <translation>recording too small</translation>
    </message>
    <message>
        <source>damaged recording header</source>
        <translation>damaged recording header</translation>
    </message>
    <message>
        <source>invalid start date in the recording header</source>
        <translation>invalid start date in the recording header</translation>
    </message>
    <message>
        <source>channel %1, beyond the %2 channels the player shows</source>
        <translation>channel %1, beyond the %2 channels the player shows</translation>
    </message>
    <message>
        <source>read-only recording or folder</source>
        <translation>read-only recording or folder</translation>
    </message>
    <message>
        <source>no key frame found</source>
        <translation>no key frame found</translation>
    </message>
    <message>
        <source>no time table</source>
        <translation>no time table</translation>
    </message>
    <message>
        <source>the time table cannot be read</source>
        <translation>the time table cannot be read</translation>
    </message>
    <message>
        <source>the time table is empty</source>
        <translation>the time table is empty</translation>
    </message>
    <message>
        <source>the time table is too large to be one</source>
        <translation>the time table is too large to be one</translation>
    </message>
    <message>
        <source>the time table counts more entries than a table may hold</source>
        <translation>the time table counts more entries than a table may hold</translation>
    </message>
    <message>
        <source>the time table holds fewer entries than it counts</source>
        <translation>the time table holds fewer entries than it counts</translation>
    </message>
    <message>
        <source>the time table is cut short</source>
        <translation>the time table is cut short</translation>
    </message>
    <message>
        <source>the time table has no entries</source>
        <translation>the time table has no entries</translation>
    </message>
    <message>
        <source>no entry of the time table lies within the recording</source>
        <translation>no entry of the time table lies within the recording</translation>
    </message>
    <message>
        <source>the time table is of channel %1, its recording of channel %2</source>
        <translation>the time table is of channel %1, its recording of channel %2</translation>
    </message>
    <message>
        <source>the time table is of %1, its recording of %2</source>
        <translation>the time table is of %1, its recording of %2</translation>
    </message>
    <message>
        <source>the index file is of %1, its recording of %2</source>
        <translation>the index file is of %1, its recording of %2</translation>
    </message>
    <message>
        <source>the time table points past the end of its recording</source>
        <translation>the time table points past the end of its recording</translation>
    </message>
    <message>
        <source>the index file points past the end of its recording</source>
        <translation>the index file points past the end of its recording</translation>
    </message>
    <message>
        <source>the time table points into its recording's header</source>
        <translation>the time table points into its recording's header</translation>
    </message>
    <message>
        <source>the index file points into its recording's header</source>
        <translation>the index file points into its recording's header</translation>
    </message>
    <message>
        <source>the times of the time table are not its recording's</source>
        <translation>the times of the time table are not its recording's</translation>
    </message>
    <message>
        <source>the times of the index file are not its recording's</source>
        <translation>the times of the index file are not its recording's</translation>
    </message>
    <message>
        <source>the time table points where its recording has no key frame</source>
        <translation>the time table points where its recording has no key frame</translation>
    </message>
    <message>
        <source>the index file points where its recording has no key frame</source>
        <translation>the index file points where its recording has no key frame</translation>
    </message>
</context>
<context>
    <name>ExportReason</name>
    <message>
        <source>The recording was cut short.</source>
        <translation>The recording was cut short.</translation>
    </message>
    <message>
        <source>The recording was removed.</source>
        <translation>The recording was removed.</translation>
    </message>
    <message>
        <source>The recording cannot be read.</source>
        <translation>The recording cannot be read.</translation>
    </message>
    <message>
        <source>The recording was replaced while it played.</source>
        <translation>The recording was replaced while it played.</translation>
    </message>
    <message>
        <source>The disk is full.</source>
        <translation>The disk is full.</translation>
    </message>
    <message>
        <source>The folder cannot be written.</source>
        <translation>The folder cannot be written.</translation>
    </message>
    <message>
        <source>The file or its folder was removed.</source>
        <translation>The file or its folder was removed.</translation>
    </message>
    <message>
        <source>The file is larger than the disk allows.</source>
        <translation>The file is larger than the disk allows.</translation>
    </message>
    <message>
        <source>No picture came to record.</source>
        <translation>No picture came to record.</translation>
    </message>
    <message>
        <source>The file could not be written.</source>
        <translation>The file could not be written.</translation>
    </message>
    <message>
        <source>The channel cannot be recorded.</source>
        <translation>The channel cannot be recorded.</translation>
    </message>
    <message>
        <source>damaged data skipped from %1 to %2</source>
        <translation>damaged data skipped from %1 to %2</translation>
    </message>
    <message>
        <source>damaged sound skipped from %1 to %2</source>
        <translation>damaged sound skipped from %1 to %2</translation>
    </message>
    <message>
        <source>the start of the file</source>
        <translation>the start of the file</translation>
    </message>
    <message>
        <source>the end of the file</source>
        <translation>the end of the file</translation>
    </message>
</context>
</TS>
